// The root element of a file's start, through gzip and UTF-16 when they are there.
#include "intake/SitemapSniff.h"

#include <string>

#include "base/Encoding.h"
#include "intake/SitemapGunzip.h"
#include "intake/XmlText.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool SameNoCase(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// The root element's name as an XML document has it: only white space, the
// declaration, processing instructions, comments and a doctype before it. A text that
// holds anything else first (a list of URLs, above all) has none.
bool RootIsSitemap(std::string_view text) {
  std::size_t at = 0;
  for (;;) {
    while (at < text.size() && IsSpace(text[at])) ++at;
    if (at + 1 >= text.size() || text[at] != '<') return false;
    const std::string_view rest = text.substr(at + 1);
    if (rest[0] == '?' || rest[0] == '!') {
      const std::string_view close = rest.starts_with("!--") ? "-->" : ">";
      const std::size_t end = text.find(close, at + 1);
      if (end == std::string_view::npos) return false;
      at = end + close.size();
      continue;
    }
    std::size_t n = 0;
    while (n < rest.size() && !IsSpace(rest[n]) && rest[n] != '>' && rest[n] != '/') ++n;
    // A name cut off by the end of the start read is no name.
    if (n == rest.size()) return false;
    std::string_view name = rest.substr(0, n);
    if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
    return SameNoCase(name, "urlset") || SameNoCase(name, "sitemapindex");
  }
}

bool PlainLooksLikeSitemap(std::string_view head) {
  head = head.substr(0, kSitemapSniffBytes);
  const DocumentEncoding encoding = DetectDocumentEncoding(head);
  std::string_view text = head.substr(encoding.bomLength);
  std::string converted;
  if (encoding.kind == DocumentEncoding::Kind::kUtf16Le || encoding.kind == DocumentEncoding::Kind::kUtf16Be) {
    converted = Utf8FromUtf16Bytes(text, encoding.kind == DocumentEncoding::Kind::kUtf16Be);
    text = converted;
  }
  return RootIsSitemap(text);
}

}  // namespace

bool LooksLikeSitemap(std::string_view head) {
  if (!LooksGzipped(head)) return PlainLooksLikeSitemap(head);
  const GunzipResult inflated = GunzipStart(head, kSitemapSniffBytes);
  // Damaged from its start: no list of lines either; its fetch says it cannot be inflated.
  if (!inflated.ok || inflated.bytes.empty()) return true;
  return PlainLooksLikeSitemap(std::string_view(reinterpret_cast<const char*>(inflated.bytes.data()), inflated.bytes.size()));
}
