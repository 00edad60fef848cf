// Encoding detection and character-data decoding for sitemap documents.
#include "intake/XmlText.h"

#include <algorithm>
#include <cstdint>

#include "base/Encoding.h"

namespace {

// Turns the raw bytes of a sitemap document into UTF-8 text and reads small facts from it.
// DetectDocumentEncoding looks at the first bytes and then at the declared charset, Utf8FromUtf16
// converts the two UTF-16 orders, and IsSitemapIndex and DecodeXmlContent then work on 8-bit text.
// Converting has to come first, because their searches compare single bytes. The only shared data
// is constant tables, and the functions that return views point into the caller's bytes.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Both sides are folded, ASCII letters only; bytes of 0x80 and above must match exactly.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

// The charset named by encoding="..." in an XML declaration at the very start.
std::string_view DeclaredEncoding(std::string_view bytes) {
  // The match is exact and at byte 0, so a declaration behind white space names no charset here.
  if (!bytes.starts_with("<?xml")) return {};
  const std::size_t close = bytes.find("?>");
  // With no closing ?> the search is held to 512 bytes, so the word "encoding" far down in the
  // body is not taken for the declaration's.
  const std::string_view decl = bytes.substr(0, close == std::string_view::npos ? std::min<std::size_t>(bytes.size(), 512) : close);
  std::size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  at += 8;
  while (at < decl.size() && IsXmlSpace(decl[at])) ++at;
  if (at >= decl.size() || decl[at] != '=') return {};
  ++at;
  while (at < decl.size() && IsXmlSpace(decl[at])) ++at;
  if (at >= decl.size() || (decl[at] != '"' && decl[at] != '\'')) return {};
  // The value runs to the same kind of quote that opened it; the other kind may stand inside.
  const char quote = decl[at++];
  const std::size_t end = decl.find(quote, at);
  if (end == std::string_view::npos) return {};
  return decl.substr(at, end - at);
}

struct CharsetName {
  std::string_view name;
  unsigned codePage;
};

// The lookup compares whole names, so each spelling needs its own row, in any letter case. ASCII
// shares 65001 because ASCII bytes are already valid UTF-8.
constexpr CharsetName kCharsets[] = {
    {"utf-8", 65001},         {"utf8", 65001},          {"us-ascii", 65001},     {"ascii", 65001},
    {"gbk", 936},             {"gb2312", 936},          {"gb_2312-80", 936},     {"cp936", 936},
    {"x-gbk", 936},           {"windows-936", 936},     {"euc-cn", 936},         {"gb18030", 54936},
    {"big5", 950},            {"big5-hkscs", 950},      {"cp950", 950},          {"shift_jis", 932},
    {"shift-jis", 932},       {"sjis", 932},            {"windows-31j", 932},    {"cp932", 932},
    {"euc-jp", 20932},        {"iso-2022-jp", 50220},   {"euc-kr", 949},         {"ks_c_5601-1987", 949},
    {"cp949", 949},           {"iso-8859-1", 28591},    {"latin1", 28591},       {"iso-8859-2", 28592},
    {"iso-8859-5", 28595},    {"iso-8859-7", 28597},    {"iso-8859-9", 28599},   {"iso-8859-15", 28605},
    {"windows-1250", 1250},   {"windows-1251", 1251},   {"windows-1252", 1252},  {"windows-1253", 1253},
    {"windows-1254", 1254},   {"windows-1255", 1255},   {"windows-1256", 1256},  {"windows-1257", 1257},
    {"windows-1258", 1258},   {"koi8-r", 20866},        {"koi8-u", 21866},       {"tis-620", 874},
    {"windows-874", 874},
};

// Decodes one reference that starts at text[0] == '&'; returns the bytes it took, 0
// when it is not a reference this decoder knows (it is then kept as written).
std::size_t DecodeReference(std::string_view text, std::string& out) {
  const std::size_t semi = text.substr(0, 12).find(';');  // &#x10FFFF; is the longest
  if (semi == std::string_view::npos || semi < 2) return 0;
  const std::string_view name = text.substr(1, semi - 1);
  static constexpr struct {
    std::string_view name;
    char value;
  } kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& e : kEntities) {
    if (name == e.name) {
      out.push_back(e.value);
      return semi + 1;
    }
  }
  if (name[0] != '#' || name.size() < 2) return 0;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return 0;
  std::uint32_t value = 0;
  for (const char c : digits) {
    std::uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<std::uint32_t>(c - '0');
    } else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') {
      d = static_cast<std::uint32_t>(Lower(c) - 'a' + 10);
    } else {
      return 0;
    }
    value = value * (hex ? 16 : 10) + d;
    if (value > 0x10FFFF) return 0;
  }
  if (value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  AppendUtf8FromCodePoint(out, value);
  return semi + 1;
}

}  // namespace

unsigned CodePageForCharset(std::string_view name) {
  for (const auto& c : kCharsets) {
    // Equal sizes turn the prefix test into a comparison of the whole name.
    if (c.name.size() == name.size() && StartsWithNoCase(name, c.name)) return c.codePage;
  }
  return 0;
}

DocumentEncoding DetectDocumentEncoding(std::string_view bytes) {
  using Kind = DocumentEncoding::Kind;
  if (bytes.starts_with("\xEF\xBB\xBF")) return {Kind::kUtf8, 65001, 3};
  if (bytes.starts_with("\xFF\xFE")) return {Kind::kUtf16Le, 1200, 2};
  if (bytes.starts_with("\xFE\xFF")) return {Kind::kUtf16Be, 1201, 2};
  // UTF-16 without a mark still shows itself in the declaration's first character.
  if (bytes.starts_with(std::string_view("<\0?\0", 4))) return {Kind::kUtf16Le, 1200, 0};
  // The explicit length 4 is needed: without it the view would end at the literal's first zero
  // byte and match everything. The mark length is 0, as these bytes are text and must be kept.
  if (bytes.starts_with(std::string_view("\0<\0?", 4))) return {Kind::kUtf16Be, 1201, 0};
  const unsigned cp = CodePageForCharset(DeclaredEncoding(bytes));
  // An unknown charset name is treated like a missing one, as UTF-8.
  if (cp == 0 || cp == 65001) return {Kind::kUtf8, 65001, 0};
  return {Kind::kCodePage, cp, 0};
}

// The first tag that is not a declaration, comment or doctype decides; text before it is passed
// over. An empty document, or one with no such tag, gives false.
bool IsSitemapIndex(std::string_view doc) {
  std::size_t at = 0;
  for (;;) {
    at = doc.find('<', at);
    if (at == std::string_view::npos || at + 1 >= doc.size()) return false;
    const std::string_view rest = doc.substr(at + 1);
    if (rest[0] == '?' || rest[0] == '!') {
      // Declaration, processing instruction, comment or doctype: skip to its end.
      const std::string_view close = rest.starts_with("!--") ? "-->" : ">";
      const std::size_t end = doc.find(close, at + 1);
      if (end == std::string_view::npos) return false;
      at = end + close.size();
      continue;
    }
    std::size_t n = 0;
    while (n < rest.size() && !IsXmlSpace(rest[n]) && rest[n] != '>' && rest[n] != '/') ++n;
    std::string_view name = rest.substr(0, n);
    // Drops a namespace prefix: "sm:sitemapindex" is compared as "sitemapindex".
    if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return name.size() == 12 && StartsWithNoCase(name, "sitemapindex");
  }
}

std::string_view TrimXmlSpace(std::string_view text) {
  while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string DecodeXmlContent(std::string_view content) {
  std::string out;
  // Decoding never lengthens the text, so this one reservation is enough.
  out.reserve(content.size());
  std::size_t i = 0;
  while (i < content.size()) {
    const char c = content[i];
    // A CDATA section is copied without decoding, so "&amp;" inside one stays five characters.
    if (c == '<' && content.substr(i).starts_with("<![CDATA[")) {
      const std::size_t start = i + 9;
      const std::size_t end = content.find("]]>", start);
      if (end == std::string_view::npos) {
        out.append(content.substr(start));  // an unclosed section runs to the end
        break;
      }
      out.append(content.substr(start, end - start));
      i = end + 3;
      continue;
    }
    if (c == '&') {
      // On 0 nothing was appended, and the '&' is copied below as an ordinary character. Decoded
      // output is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
      if (const std::size_t used = DecodeReference(content.substr(i), out)) {
        i += used;
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  // Trimming comes after decoding, so white space written as "&#32;" or held in CDATA at either
  // end goes too.
  return std::string(TrimXmlSpace(out));
}
