// The settings file's reader and writer over arbitrary files. The input is a section
// name, a key and a value, each ended by a zero byte, then the file. The file is taken
// as it is and again after the UTF-8 mark. After the value is written, reading it gives
// what reading that one key line alone would give, the mark is there exactly when it
// was, and every other key of the file reads as it did before the write. Names and values are as the
// program writes them: single lines, names without blanks around them or the
// characters that would make another line of them.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "harness/FuzzCheck.h"
#include "base/IniFile.h"

namespace {

std::string_view NextPart(std::string_view& input, std::string_view fallback) {
  const std::size_t zero = input.find('\0');
  if (zero == std::string_view::npos) return fallback;
  const std::string_view part = input.substr(0, zero);
  input.remove_prefix(zero + 1);
  return part;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool SingleLine(std::string_view s) { return s.find_first_of("\r\n") == std::string_view::npos; }

bool GoodName(std::string_view s) {
  return !s.empty() && SingleLine(s) && !IsBlank(s.front()) && !IsBlank(s.back()) && s.front() != '[' &&
         s.front() != ';';
}

bool SameName(std::string_view a, std::string_view b) { return CompareText(a, b, false) == 0; }

// A stand-in for the platform's conversions of a UTF-8 file's values: 中 is E4 B8 AD in
// UTF-8 and D6 D0 in GBK; every other byte stands for itself.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i).starts_with(from)) {
      out.append(to);
      i += from.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

const ini::Utf8Codec kCodec{[](std::string_view utf8) { return ReplaceAll(utf8, "\xE4\xB8\xAD", "\xD6\xD0"); },
                            [](std::string_view text) { return ReplaceAll(text, "\xD6\xD0", "\xE4\xB8\xAD"); }};

// The section and key of every key line, as a reader of the format sees them.
std::vector<std::pair<std::string, std::string>> KeysOf(std::string_view file) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::string section;
  std::size_t pos = 0;
  while (pos < file.size() && keys.size() < 64) {
    std::size_t end = file.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = file.size();
    std::string_view line = file.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
    if (line.starts_with("[")) {
      std::string_view name = line.substr(1, line.find(']') == std::string_view::npos ? line.npos : line.find(']') - 1);
      while (!name.empty() && IsBlank(name.front())) name.remove_prefix(1);
      while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
      section = std::string(name);
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq);
    while (!key.empty() && IsBlank(key.back())) key.remove_suffix(1);
    if (!key.empty()) keys.emplace_back(section, std::string(key));
  }
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view section = NextPart(input, "mip_push");
  const std::string_view key = NextPart(input, "apiurl");
  const std::string_view value = NextPart(input, "http://site.test/push?token=1");
  const std::string_view file = input;
  if (!GoodName(section) || section.find(']') != std::string_view::npos) return 0;
  if (!GoodName(key) || key.find('=') != std::string_view::npos || !SingleLine(value)) return 0;

  const Text marked = ConcatText(ini::kUtf8Mark, file);
  for (const std::string_view whole : {file, std::string_view(marked)}) {
    const bool utf8 = whole.starts_with(ini::kUtf8Mark);
    const std::string_view body = utf8 ? whole.substr(ini::kUtf8Mark.size()) : whole;
    const Text written = ini::WriteFileValue(whole, section, key, value, kCodec);
    FUZZ_CHECK(written.starts_with(ini::kUtf8Mark) == utf8);
    const Text alone = ConcatText(utf8 ? ini::kUtf8Mark : "", "[", section, "]\r\n", key, "=",
                                  utf8 ? kCodec.utf8FromText(value) : Text(value), "\r\n");
    FUZZ_CHECK(ini::ReadFileValue(written, section, key, kCodec) == ini::ReadFileValue(alone, section, key, kCodec));
    for (const auto& [otherSection, otherKey] : KeysOf(body)) {
      if (SameName(otherSection, section) && SameName(otherKey, key)) continue;
      FUZZ_CHECK(ini::ReadFileValue(written, otherSection, otherKey, kCodec) ==
                 ini::ReadFileValue(whole, otherSection, otherKey, kCodec));
    }
  }
  return 0;
}
