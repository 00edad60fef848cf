// Parsing the console program's arguments and filling the gaps from the settings.
#include "app/cli/CliArguments.h"

#include <string>
#include <string_view>
#include <utility>

#include "base/IndexNowKey.h"
#include "base/ProgramVersion.h"
#include "base/Settings.h"
#include "submit/IndexNowBody.h"

namespace {

// Turns the argument list into a CliOptions, then lays that over the settings to make a CliPlan.
// The parser walks the arguments once from left to right, looks each option up in one table,
// stores it as a flag or a checked value, and stops at the first error. Rules that involve several
// options are checked after the walk, because options may come in any order. Errors travel as
// texts, empty meaning success, so a plan should be made only from options whose parse was ok.
enum class Kind {
  kFolder, kSitemap, kFile, kEndpoint, kThreads, kCheckOnly, kQuiet, kNoIndexNow, kHelp, kVersion, kHistory, kDays,
  kUrls, kSince
};

struct OptionName {
  std::wstring_view name;
  Kind kind;
  bool takesValue;
};

// Names are matched whole and by case, so --Quiet is unknown. takesValue sends an entry to Valued
// or to Flag, and a new kind needs its handling there: one that neither names is accepted and
// changes nothing.
constexpr OptionName kOptions[] = {
    {L"--dir", Kind::kFolder, true},           {L"--sitemap", Kind::kSitemap, true},
    {L"--file", Kind::kFile, true},            {L"--endpoint", Kind::kEndpoint, true},
    {L"--threads", Kind::kThreads, true},      {L"--check-only", Kind::kCheckOnly, false},
    {L"--quiet", Kind::kQuiet, false},         {L"--help", Kind::kHelp, false},
    {L"-h", Kind::kHelp, false},               {L"/?", Kind::kHelp, false},
    {L"--version", Kind::kVersion, false},     {L"--history", Kind::kHistory, false},
    {L"--days", Kind::kDays, true},            {L"--urls", Kind::kUrls, false},
    {L"--since", Kind::kSince, true},          {L"--no-indexnow", Kind::kNoIndexNow, false},
};

// A single dash does not count, so -5 or even -h can stand as an option's value, while a bare --
// counts as an option and then fails as unknown.
bool LooksLikeOption(std::wstring_view arg) { return arg.size() > 1 && arg.substr(0, 2) == L"--"; }

// A whole decimal number in [kMinThreads, kMaxThreads], nothing around it.
std::optional<int> ParseThreads(std::wstring_view text) {
  // The length cap keeps value at 999 or less, so the sum below cannot overflow. Leading zeros are
  // allowed within it: 016 reads as 16, but 0016 is refused.
  if (text.empty() || text.size() > 3) return std::nullopt;
  int value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  if (value < kMinThreads || value > kMaxThreads) return std::nullopt;
  return value;
}

// A whole decimal number of days in [1, kHistoryMostDays], nothing around it.
std::optional<int> ParseDays(std::wstring_view text) {
  // Four digits are just enough for kHistoryMostDays, 3660. A limit of five digits would need this
  // cap raised as well.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (const wchar_t c : text) {
    if (c < L'0' || c > L'9') return std::nullopt;
    value = value * 10 + (c - L'0');
  }
  if (value < 1 || value > kHistoryMostDays) return std::nullopt;
  return value;
}

// YYYY-MM-DD, a real day.
std::optional<LedgerDate> ParseDay(std::wstring_view text) {
  std::string ascii;
  for (const wchar_t c : text) {
    // Checked before narrowing, since the cast keeps only the low byte: U+0131 would become 0x31,
    // the digit 1, and pass for part of a date.
    if (c > 0x7F) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  return ParseLedgerDate(ascii);
}

// What --history may not go with, or empty; and what may only go with --history.
std::wstring HistoryCombination(const CliOptions& o) {
  if (!o.history) {
    if (o.days) return L"--days 只能与 --history 同用";
    if (o.urls) return L"--urls 只能与 --history 同用";
    if (o.since) return L"--since 只能与 --history 同用";
    return {};
  }
  // --dir, --help and --version are absent because they are not refused beside --history. The
  // first entry given, in table order and not command-line order, is the one named in the error.
  const std::pair<bool, const wchar_t*> others[] = {
      {o.sitemap.has_value(), L"--sitemap"}, {!o.files.empty(), L"--file"}, {o.endpoint.has_value(), L"--endpoint"},
      {o.threads.has_value(), L"--threads"}, {o.checkOnly, L"--check-only"}, {o.quiet, L"--quiet"},
      {o.noIndexNow, L"--no-indexnow"},
  };
  for (const auto& [given, name] : others) {
    if (given) return std::wstring(L"--history 不能与 ") + name + L" 同用";
  }
  // These three checks leave two forms: --urls together with --since, or neither of them, with
  // --days optional. RunHistory relies on this when it dereferences since without testing it.
  if (o.urls && o.days) return L"--days 不能与 --urls 同用";
  if (o.urls && !o.since) return L"--urls 须与 --since 同用";
  if (o.since && !o.urls) return L"--since 只能与 --urls 同用";
  return {};
}

class Parser {
 public:
  // Only a view is kept, so the strings must outlive the parser. next_ is not rewound, so a Parser
  // serves a single Run.
  explicit Parser(std::span<const std::wstring> args) : args_(args) {}

  CliParse Run() {
    CliParse result;
    std::wstring error;
    while (next_ < args_.size() && error.empty()) error = Step(result.options);
    if (error.empty() && result.options.sitemap && !result.options.files.empty()) {
      error = L"--sitemap 和 --file 只能选一个";
    }
    if (error.empty()) error = HistoryCombination(result.options);
    // Options stored before the error stay in the result, so a failed parse can carry half-filled
    // options.
    result.error = std::move(error);
    return result;
  }

 private:
  // One option with its value(s); an error text, or empty.
  std::wstring Step(CliOptions& options) {
    // A view into args_, not into a copy, so arg and the name cut from it stay valid when next_
    // moves on to the value.
    const std::wstring_view arg = args_[next_++];
    if (!LooksLikeOption(arg) && arg != L"-h" && arg != L"/?") {
      if (inFiles_) {
        options.files.emplace_back(arg);
        return {};
      }
      return L"多余的参数：" + std::wstring(arg);
    }
    // Any option ends the list of paths: in "--file a b --quiet c", a and b are files and c is
    // refused as a surplus argument.
    inFiles_ = false;
    const std::size_t equals = arg.find(L'=');
    const std::wstring_view name = arg.substr(0, equals);
    const OptionName* option = nullptr;
    for (const OptionName& o : kOptions) {
      if (o.name == name) option = &o;
    }
    if (!option) return L"未知的选项：" + std::wstring(name);
    if (!option->takesValue) {
      if (equals != std::wstring_view::npos) return L"选项不带值：" + std::wstring(name);
      return Flag(options, option->kind);
    }
    std::wstring value;
    // The = form takes whatever follows it, so it is the way to pass a value that itself begins
    // with --, as in --dir=--old. As a separate argument that would be reported as a missing
    // value.
    if (equals != std::wstring_view::npos) {
      value = arg.substr(equals + 1);
    } else if (next_ < args_.size() && !LooksLikeOption(args_[next_])) {
      value = args_[next_++];
    } else {
      return L"选项缺少值：" + std::wstring(name);
    }
    // Catches both --dir= and an empty next argument. Valued depends on it, since an empty folder
    // there means that --dir has not been given yet.
    if (value.empty()) return L"选项的值为空：" + std::wstring(name);
    return Valued(options, option->kind, name, std::move(value));
  }

  // Setting a flag twice changes nothing, so repeated flags are accepted, unlike repeated single
  // values.
  static std::wstring Flag(CliOptions& options, Kind kind) {
    if (kind == Kind::kCheckOnly) options.checkOnly = true;
    if (kind == Kind::kQuiet) options.quiet = true;
    if (kind == Kind::kNoIndexNow) options.noIndexNow = true;
    if (kind == Kind::kHelp) options.help = true;
    if (kind == Kind::kVersion) options.version = true;
    if (kind == Kind::kHistory) options.history = true;
    if (kind == Kind::kUrls) options.urls = true;
    return {};
  }

  std::wstring Valued(CliOptions& options, Kind kind, std::wstring_view name, std::wstring value) {
    const std::wstring repeated = L"选项重复：" + std::wstring(name);
    switch (kind) {
      case Kind::kFolder:
        if (!options.folder.empty()) return repeated;
        options.folder = std::move(value);
        return {};
      case Kind::kSitemap:
        if (options.sitemap) return repeated;
        options.sitemap = std::move(value);
        return {};
      case Kind::kFile:
        options.files.push_back(std::move(value));
        // Set after --file=a too, so bare arguments following that form are also taken as paths.
        inFiles_ = true;
        return {};
      case Kind::kEndpoint:
        if (options.endpoint) return repeated;
        options.endpoint = std::move(value);
        return {};
      case Kind::kThreads: {
        if (options.threads) return repeated;
        // A failed parse leaves threads unset, which is what the next line tests. value is not
        // moved here because the error quotes it. The limits in that message are literal text and
        // must be changed along with kMinThreads and kMaxThreads; the --days message has the same
        // tie.
        options.threads = ParseThreads(value);
        if (!options.threads) return L"--threads 须为 1 到 16 之间的整数：" + value;
        return {};
      }
      case Kind::kDays:
        if (options.days) return repeated;
        options.days = ParseDays(value);
        if (!options.days) return L"--days 须为 1 到 3660 之间的整数：" + value;
        return {};
      case Kind::kSince:
        if (options.since) return repeated;
        options.since = ParseDay(value);
        if (!options.since) return L"--since 须为 YYYY-MM-DD 形式的日期：" + value;
        return {};
      default:
        return {};
    }
  }

  std::span<const std::wstring> args_;
  std::size_t next_ = 0;
  bool inFiles_ = false;  // bare arguments after --file are more paths
};

}  // namespace

CliParse ParseCliArguments(std::span<const std::wstring> args) { return Parser(args).Run(); }

CliResolve ResolveCliPlan(const CliOptions& options, const CliDefaults& defaults) {
  CliResolve result;
  CliPlan& plan = result.plan;
  plan.endpoint = options.endpoint.value_or(defaults.apiurl);
  plan.threads = options.threads.value_or(defaults.threads);
  plan.checkOnly = options.checkOnly;
  plan.quiet = options.quiet;
  plan.files = options.files;
  // With --file given, plan.sitemap stays unset even when xmlurl is configured, and the run reads
  // files exactly when it is unset.
  if (options.sitemap) {
    plan.sitemap = *options.sitemap;
  } else if (options.files.empty()) {
    if (defaults.xmlurl.empty()) {
      result.error = L"没有网址来源：请给出 --sitemap 或 --file，或在 mip_push.ini 中设置 xmlurl";
      return result;
    }
    plan.sitemap = defaults.xmlurl;
  }
  // Checking alone sends nothing to the endpoint, so it needs none.
  if (plan.endpoint.empty() && !plan.checkOnly) {
    result.error = L"没有推送接口地址：请给出 --endpoint，或在 mip_push.ini 中设置 apiurl";
  }
  // An empty key, --no-indexnow and --check-only leave IndexNow off without a warning; only a key
  // that is set but unusable gets one.
  if (!defaults.indexNowKey.empty() && !options.noIndexNow && !options.checkOnly) {
    if (!IsIndexNowKey(defaults.indexNowKey)) {
      // Only a warning, so result stays ok and the run goes on with plan.indexNow unset.
      plan.indexNowWarning = ConcatText("mip_push.ini 的 indexnow_key 不可用，本次不提交 IndexNow：", kIndexNowKeyRule);
    } else if (!defaults.indexNowKeyLocation.empty() && !OriginOf(defaults.indexNowKeyLocation)) {
      plan.indexNowWarning = "mip_push.ini 的 indexnow_keylocation 须为 http 或 https 地址，本次不提交 IndexNow。";
    } else {
      plan.indexNow = IndexNowSettings{defaults.indexNowKey, defaults.indexNowKeyLocation,
                                       defaults.indexNowUrl.empty() ? Text(kDefaultIndexNowUrl) : defaults.indexNowUrl};
    }
  }
  return result;
}

const std::wstring& CliUsageText() {
  // Built once, on the first call, and kept until the program ends, so the returned reference
  // stays valid. The numbers in it, such as 3660 and 30, are literal and must follow the
  // constants.
  static const std::wstring text =
      L"用法：quenlo-cli [--dir 文件夹] (--sitemap 网址 | --file 文件...) [--endpoint 网址]\r\n"
      L"                 [--threads N] [--check-only] [--quiet] [--no-indexnow]\r\n"
      L"      quenlo-cli [--dir 文件夹] --history [--days N]\r\n"
      L"      quenlo-cli [--dir 文件夹] --history --urls --since YYYY-MM-DD\r\n"
      L"\r\n"
      L"  --dir 文件夹      mip_push.ini 和 success.txt 所在的文件夹（默认：程序所在的文件夹）\r\n"
      L"  --sitemap 网址    从 sitemap 取网址（支持 sitemap 索引和 gzip；默认：xmlurl）\r\n"
      L"  --file 文件...    从文本文件取网址，每行一个\r\n"
      L"  --endpoint 网址   推送接口地址（默认：apiurl）\r\n"
      L"  --threads N       同时处理的网址数，1 到 16（默认：threads，未设置时为 4）\r\n"
      L"  --check-only      只校验并报告，不推送，不写 success.txt\r\n"
      L"  --quiet           不显示进度行\r\n"
      L"  --no-indexnow     本次不提交 IndexNow（mip_push.ini 设置了 indexnow_key 时，校验通过的\r\n"
      L"                    网址在批量结束时也提交到 IndexNow，已提交的记在 indexnow.txt）\r\n"
      L"  --version         显示版本\r\n"
      L"  --history         从推送记录（history 文件夹）每天输出一行：日期、提交成功、校验不通过、\r\n"
      L"                    失败的条数、剩余额度和 IndexNow 提交成功的条数，最近的一天在前\r\n"
      L"  --days N          --history 输出的天数，1 到 3660（默认 30）\r\n"
      L"  --urls            与 --history 同用：输出每条推送记录（时间、网址、校验结果、推送结果、程序、\r\n"
      L"                    引擎：MIP 或 IndexNow）\r\n"
      L"  --since 日期      与 --urls 同用：从这一天（YYYY-MM-DD）到今天\r\n"
      L"\r\n"
      L"每个网址输出一行：状态<TAB>网址<TAB>详情<TAB>IndexNow，状态为 pushed、repeated、invalid、\r\n"
      L"failed、skipped（--check-only 时校验通过为 valid），IndexNow 为该网址的 IndexNow 结果（没有时\r\n"
      L"为空）；最后一行是汇总。密钥文件有问题的主机写在标准错误输出。\r\n"
      L"退出码：0 全部提交成功或重复提交；1 有网址校验不通过或失败，或 IndexNow 提交失败；\r\n"
      L"        2 今日提交额度已用完；\r\n"
      L"        3 参数或设置有误；4 无法读取 sitemap 或文件（--history：无法读取推送记录）。\r\n";
  return text;
}

std::wstring CliVersionLine() {
  // The version text is ASCII (digits, dots, hex digits, "source"), the same in any code page.
  const std::string_view version = ProgramVersionText();
  // Each char is widened by itself with no code page conversion, which is right for ASCII alone.
  return L"quenlo-cli " + std::wstring(version.begin(), version.end());
}
