// The pure XML side of the sitemap: the document's encoding, its root element and the
// character data of a location (entities, CDATA, whitespace).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct DocumentEncoding {
  enum class Kind { kUtf8, kUtf16Le, kUtf16Be, kCodePage };
  Kind kind = Kind::kUtf8;
  unsigned codePage = 65001;  // for kCodePage: the Windows code page of the declared charset
  std::size_t bomLength = 0;
};

// A byte-order mark, else the XML declaration's encoding, else UTF-8 (the XML default).
[[nodiscard]] DocumentEncoding DetectDocumentEncoding(std::string_view bytes);

// The Windows code page of a charset name as XML declarations and HTTP write them;
// 0 for a name this program does not know.
[[nodiscard]] unsigned CodePageForCharset(std::string_view name);

// True when the root element is a sitemap index (<sitemapindex>, any prefix or case).
[[nodiscard]] bool IsSitemapIndex(std::string_view document);

// The text an element's content stands for: CDATA sections give their content, the five
// predefined entities and numeric character references are decoded, anything else
// stays as written; whitespace around the result is removed. UTF-8 in and out.
[[nodiscard]] std::string DecodeXmlContent(std::string_view content);

// Without the XML whitespace (space, tab, CR, LF) around it.
[[nodiscard]] std::string_view TrimXmlSpace(std::string_view text);
