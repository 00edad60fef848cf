// The cells of a ledger line and their CSV form.
#include "submit/LedgerLine.h"

#include <array>

#include "base/HideCredentials.h"

namespace {

// Written as UTF-8 bytes: the file is UTF-8 whatever the program's own code page is.
constexpr char8_t kFileStart[] = u8"\uFEFF时间,网址,校验结果,推送结果,站点,剩余额度,程序,引擎\r\n";

// Where an address's authority ends: its path, query or fragment.
bool EndsAuthority(char c) { return c == '/' || c == '?' || c == '#' || c == '\\'; }

// The cell with every tab, CR and LF as a space (none of them is a byte of a GBK pair).
Text OneLine(std::string_view cell) {
  Text out(cell);
  for (char& c : out) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return out;
}

std::string_view ValidationText(RowOutcome outcome) {
  if (outcome == RowOutcome::kInvalid) return kTextInvalid;
  if (outcome == RowOutcome::kValidatorFailed) return kTextValidatorFailed;
  return kTextValid;
}

}  // namespace

std::string_view LedgerFileStart() {
  return {reinterpret_cast<const char*>(kFileStart), sizeof kFileStart - 1};
}

bool ReachesLedger(const RowReport& report) {
  return report.validation.has_value() && report.returned != kTextRepeated && report.returned != kTextNotSent;
}

Text LedgerSite(std::string_view endpoint) {
  const std::size_t scheme = endpoint.find("://");
  const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
  std::size_t end = start;
  while (end < endpoint.size() && !EndsAuthority(endpoint[end])) ++end;
  std::string_view host = endpoint.substr(start, end - start);
  // The last '@' ends the user information (one inside a password must be escaped).
  if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) host.remove_prefix(at + 1);
  Text site(host);
  const std::size_t query = endpoint.find('?', end);
  if (query == std::string_view::npos) return site;
  std::string_view rest = endpoint.substr(query + 1);
  rest = rest.substr(0, rest.find('#'));
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    const std::size_t equals = pair.find('=');
    if (pair.substr(0, equals) == "site") {
      const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
      return ConcatText(site, "?site=", value);
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return site;
}

LedgerLine LedgerLineOf(const RowReport& report, std::string_view endpoint, bool checkOnly, const LocalStamp& time,
                        LedgerProgram program) {
  LedgerLine line;
  line.time = time;
  line.url = report.url;
  line.validation = Text(ValidationText(report.outcome));
  line.push = report.returned;
  // A check sends nothing to an endpoint, whatever endpoint the batch was given.
  if (!checkOnly) line.site = LedgerSite(endpoint);
  line.remain = report.remain;
  line.program = program;
  return line;
}

LedgerLine IndexNowLedgerLineOf(const RowReport& row, const IndexNowRowReport& report, std::string_view indexNowUrl,
                                const LocalStamp& time, LedgerProgram program) {
  LedgerLine line;
  line.time = time;
  line.url = row.url;
  if (row.validation && *row.validation == kTextValid) line.validation = Text(kTextValid);
  line.push = report.text;
  line.site = LedgerSite(indexNowUrl);
  line.program = program;
  line.engine = LedgerEngine::kIndexNow;
  return line;
}

void AppendLedgerLine(std::string& out, const LedgerLine& line, const AppendUtf8Function& toUtf8) {
  const std::string_view program = line.program == LedgerProgram::kWindow ? std::string_view("窗口") : "quenlo-cli";
  const std::string_view engine = line.engine == LedgerEngine::kMip ? kLedgerEngineMip : kLedgerEngineIndexNow;
  const Text remain = line.remain ? std::to_string(*line.remain) : Text();
  const std::array<Text, 8> texts = {LedgerTimeText(line.time), OneLine(HideCredentials(line.url)),
                                     OneLine(line.validation),  OneLine(HideCredentials(line.push)),
                                     OneLine(HideCredentials(line.site)),        remain,
                                     Text(program),             Text(engine)};
  std::array<std::string, 8> cells;
  std::array<std::string_view, 8> fields;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    toUtf8(cells[i], texts[i]);
    fields[i] = cells[i];
  }
  AppendCsvRow(out, fields);
}
