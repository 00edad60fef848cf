// The success log's line set over arbitrary logs, as the log builds it (the end-mark
// bytes dropped first), against a plain hash set of the same lines. The input is the
// log, then (after the first 0xFF byte, when there is one) further texts to look up,
// one per LF-ended piece. Every line of the log is found, and a text is found exactly
// when it is one of the log's lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "harness/FuzzCheck.h"
#include "submit/LogBytes.h"
#include "submit/LogIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\xFF');
  const std::string_view raw = input.substr(0, split);
  const std::string_view queries = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

  // Lines end in LF or CR LF (a last line cut between the CR and the LF counts as ended);
  // a CR elsewhere belongs to its line; bytes 0x00 and 0x1A belong to none and end
  // nothing; empty lines are none.
  std::unordered_set<std::string> expected;
  for (std::size_t start = 0; start < raw.size();) {
    std::size_t end = raw.find('\n', start);
    const std::size_t next = end == std::string_view::npos ? raw.size() : end + 1;
    if (end == std::string_view::npos) end = raw.size();
    std::string line;
    for (const char c : raw.substr(start, end - start)) {
      if (c != '\0' && c != '\x1A') line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) expected.insert(line);
    start = next;
  }

  std::string log(raw);
  DropEndMarks(log);
  FUZZ_CHECK(log.find('\0') == std::string::npos && log.find('\x1A') == std::string::npos);
  LogIndex lines;
  lines.Assign(log);
  FUZZ_CHECK(lines.LineCount() >= expected.size());
  for (const std::string& line : expected) FUZZ_CHECK(lines.Contains(line));
  auto check = [&](std::string_view text) {
    FUZZ_CHECK(lines.Contains(text) == (expected.count(std::string(text)) == 1));
  };
  for (std::size_t start = 0; start <= queries.size();) {
    std::size_t end = queries.find('\n', start);
    if (end == std::string_view::npos) end = queries.size();
    const std::string_view text = queries.substr(start, end - start);
    check(text);
    if (!text.empty()) check(text.substr(1));
    start = end + 1;
  }
  check(raw);
  check(log);
  check("");
  // The lines read from the log's end are split the same way.
  std::unordered_set<std::string> tail;
  for (const std::string_view line : TailLines(log)) tail.emplace(line);
  FUZZ_CHECK(tail == expected);
  return 0;
}
