// The success log's line set over arbitrary logs, against a plain hash set of the same
// lines. The input is the log, then (after the first zero byte, when there is one)
// further texts to look up, one per LF-ended piece. Every line of the log is found,
// and a text is found exactly when it is one of the log's lines.
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "harness/FuzzCheck.h"
#include "submit/LoggedLines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t zero = input.find('\0');
  const std::string_view log = input.substr(0, zero);
  const std::string_view queries = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);

  // Lines end in LF or CR LF (a last line cut between the CR and the LF counts as ended);
  // a CR elsewhere belongs to its line; empty lines are none.
  std::unordered_set<std::string_view> expected;
  for (std::size_t start = 0; start < log.size();) {
    std::size_t end = log.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? log.size() : end + 1;
    if (end == std::string_view::npos) end = log.size();
    std::string_view line = log.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) expected.insert(line);
    start = next;
  }

  LoggedLines lines;
  lines.Assign(log);
  for (const std::string_view line : expected) FUZZ_CHECK(lines.Contains(line));
  auto check = [&](std::string_view text) { FUZZ_CHECK(lines.Contains(text) == (expected.count(text) == 1)); };
  for (std::size_t start = 0; start <= queries.size();) {
    std::size_t end = queries.find('\n', start);
    if (end == std::string_view::npos) end = queries.size();
    const std::string_view text = queries.substr(start, end - start);
    check(text);
    if (!text.empty()) check(text.substr(1));
    start = end + 1;
  }
  check(log);
  check("");
  return 0;
}
