// The table from iconv charset names to Windows code pages.
#include "http/CharsetNames.h"

#include <string>

namespace http {
namespace {

struct CharsetEntry {
  std::string_view name;  // upper case, without "-" and "_"
  unsigned codePage;
};

// GB2312 is converted as GBK: its superset, so a URL holding a GBK character outside
// GB 2312 still converts instead of coming out empty.
constexpr CharsetEntry kCharsets[] = {
    {"GB2312", 936},        {"GBK", 936},           {"CP936", 936},        {"MS936", 936},
    {"EUCCN", 936},         {"WINDOWS936", 936},    {"GB18030", kGb18030CodePage},    {"UTF8", 65001},
    {"UTF16LE", kUtf16LeCodePage},                  {"UCS2LE", kUtf16LeCodePage},
    {"UTF16BE", kUtf16BeCodePage},                  {"UCS2BE", kUtf16BeCodePage},
    {"BIG5", 950},          {"CP950", 950},         {"BIG5HKSCS", 950},    {"SHIFTJIS", 932},
    {"SJIS", 932},          {"CP932", 932},         {"MSKANJI", 932},      {"WINDOWS31J", 932},
    {"EUCJP", 20932},       {"EUCKR", 949},         {"CP949", 949},        {"UHC", 949},
    {"ASCII", 20127},       {"USASCII", 20127},     {"ISO88591", 28591},   {"LATIN1", 28591},
    {"ISO88592", 28592},    {"ISO88595", 28595},    {"ISO88597", 28597},   {"ISO885915", 28605},
    {"CP1250", 1250},       {"WINDOWS1250", 1250},  {"CP1251", 1251},      {"WINDOWS1251", 1251},
    {"CP1252", 1252},       {"WINDOWS1252", 1252},  {"KOI8R", 20866},      {"KOI8U", 21866},
};

std::string Normalized(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  return out;
}

}  // namespace

unsigned CodePageForCharset(std::string_view name) {
  const std::string key = Normalized(name);
  for (const auto& entry : kCharsets) {
    if (entry.name == key) return entry.codePage;
  }
  return 0;
}

}  // namespace http
