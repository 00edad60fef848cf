// INI reading and rewriting on bytes, so values keep their GBK (or UTF-8) bytes on any
// Windows locale.
#include "base/IniFile.h"

#include <vector>

namespace ini {
namespace {

struct Line {
  std::size_t begin;    // first byte of the line
  std::size_t end;      // one past its last byte, line end excluded
  std::size_t next;     // first byte of the following line
};

std::vector<Line> SplitLines(std::string_view file) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < file.size()) {
    std::size_t end = pos;
    while (end < file.size() && file[end] != '\r' && file[end] != '\n') ++end;
    std::size_t next = end;
    if (next < file.size() && file[next] == '\r') ++next;
    if (next < file.size() && file[next] == '\n' && (next == end || file[next - 1] == '\r')) ++next;
    lines.push_back({pos, end, next});
    pos = next;
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) { return CompareText(a, b, false) == 0; }

// The section name when the line is a section header.
bool SectionName(std::string_view line, std::string_view* name) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return false;
  const auto close = line.find(']');
  *name = Trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  return true;
}

// The key and value when the line is a key line.
bool KeyLine(std::string_view line, std::string_view* key, std::string_view* value) {
  const auto eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return !key->empty() && key->front() != ';';
}

struct Location {
  bool sectionFound = false;
  std::size_t keyLine = std::string_view::npos;      // index of the key's line
  std::size_t lastInSection = std::string_view::npos;  // last non-blank line of the section
};

Location Locate(std::string_view file, const std::vector<Line>& lines, std::string_view section,
                std::string_view key) {
  Location where;
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = file.substr(lines[i].begin, lines[i].end - lines[i].begin);
    std::string_view name, k, v;
    if (SectionName(line, &name)) {
      if (where.sectionFound && inSection) return where;  // the section has ended
      inSection = SameName(name, section);
      if (inSection) {
        where.sectionFound = true;
        where.lastInSection = i;
      }
      continue;
    }
    if (!inSection) continue;
    if (!Trim(line).empty()) where.lastInSection = i;
    if (KeyLine(line, &k, &v) && SameName(k, key)) {
      where.keyLine = i;
      return where;
    }
  }
  return where;
}

// The value of the key line, trimmed and unquoted, at its full length.
std::string_view FoundValue(std::string_view file, std::string_view section, std::string_view key) {
  const auto lines = SplitLines(file);
  const Location where = Locate(file, lines, section, key);
  if (where.keyLine == std::string_view::npos) return {};
  const Line& l = lines[where.keyLine];
  std::string_view k, value;
  KeyLine(file.substr(l.begin, l.end - l.begin), &k, &value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

Text CutToLimit(std::string_view value) {
  if (value.size() > kMaxValueBytes) {
    // Cut at a character boundary so no half GBK pair is left at the end.
    std::size_t cut = 0;
    while (cut < value.size()) {
      const std::size_t w = CharLength(value, cut);
      if (cut + w > kMaxValueBytes) break;
      cut += w;
    }
    value = value.substr(0, cut);
  }
  return Text(value);
}

}  // namespace

Text ReadValue(std::string_view file, std::string_view section, std::string_view key) {
  return CutToLimit(FoundValue(file, section, key));
}

Text WriteValue(std::string_view file, std::string_view section, std::string_view key, std::string_view value) {
  const auto lines = SplitLines(file);
  const Location where = Locate(file, lines, section, key);
  const Text keyLine = ConcatText(key, "=", value);
  Text out;
  out.reserve(file.size() + keyLine.size() + section.size() + 8);
  if (where.keyLine != std::string_view::npos) {
    const Line& l = lines[where.keyLine];
    out.append(file.substr(0, l.begin)).append(keyLine).append(file.substr(l.end));
  } else if (where.sectionFound) {
    const Line& l = lines[where.lastInSection];
    out.append(file.substr(0, l.next));
    if (l.next == l.end) out.append("\r\n");  // the section's last line had no line end
    out.append(keyLine).append("\r\n").append(file.substr(l.next));
  } else {
    out.append(file);
    if (!file.empty() && file.back() != '\n' && file.back() != '\r') out.append("\r\n");
    out.append("[").append(section).append("]\r\n").append(keyLine).append("\r\n");
  }
  return out;
}

Text ReadFileValue(std::string_view file, std::string_view section, std::string_view key, const Utf8Codec& codec) {
  if (!file.starts_with(kUtf8Mark)) return ReadValue(file, section, key);
  const std::string_view utf8 = FoundValue(file.substr(kUtf8Mark.size()), section, key);
  // Cut after the conversion: the limit is in the bytes of the Text the program holds.
  return utf8.empty() ? Text() : CutToLimit(codec.textFromUtf8(utf8));
}

Text WriteFileValue(std::string_view file, std::string_view section, std::string_view key, std::string_view value,
                    const Utf8Codec& codec) {
  if (!file.starts_with(kUtf8Mark)) return WriteValue(file, section, key, value);
  const std::string utf8 = value.empty() ? std::string() : codec.utf8FromText(value);
  return ConcatText(kUtf8Mark, WriteValue(file.substr(kUtf8Mark.size()), section, key, utf8));
}

}  // namespace ini
