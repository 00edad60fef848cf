// One sitemap document's locations: the search over its text (after its encoding is
// known) and each location decoded to a GBK row. Pure: the code-page conversions are
// handed in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Text.h"
#include "intake/SitemapMatch.h"

// The conversions a location needs on its way to a row.
struct LocationCodec {
  // Bytes in a Windows code page to UTF-8.
  std::function<std::string(std::string_view bytes, unsigned codePage)> utf8FromCodePage;
  // UTF-8 to GBK Text; a character GBK lacks is percent-encoded, as a URL may carry it.
  std::function<Text(std::string_view utf8)> gbkFromUtf8;
};

// Texts packed end to end in one buffer: a hundred thousand locations cost two
// allocations instead of a hundred thousand.
class PackedTexts {
 public:
  void Reserve(std::size_t count, std::size_t bytes) {
    spans_.reserve(count);
    bytes_.reserve(bytes);
  }
  void Add(std::string_view text) {
    spans_.push_back({bytes_.size(), text.size()});
    bytes_.append(text);
  }
  // Takes back the last Add.
  void RemoveLast() {
    bytes_.resize(spans_.back().offset);
    spans_.pop_back();
  }
  void Append(const PackedTexts& other) {
    for (std::size_t i = 0; i < other.size(); ++i) Add(other[i]);
  }
  [[nodiscard]] std::size_t size() const { return spans_.size(); }
  [[nodiscard]] bool empty() const { return spans_.empty(); }
  [[nodiscard]] std::string_view operator[](std::size_t i) const {
    return std::string_view(bytes_).substr(spans_[i].offset, spans_[i].length);
  }
  [[nodiscard]] TextArray ToTextArray() const {
    TextArray out;
    for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
  }

 private:
  struct Span {
    std::size_t offset, length;
  };
  std::string bytes_;
  std::vector<Span> spans_;
};

// The locations of one document.
struct DocumentLocations {
  bool patternRejected = false;
  bool isIndex = false;
  std::vector<SitemapMatch> matches;  // offsets into the searched text (UTF-8 for a UTF-16 document)
  PackedTexts locations;              // decoded, trimmed, empty ones left out
};

// How the locations are found and decoded; both ways give the same result.
enum class ExtractMethod {
  kFast,  // the plain tag scan; a location of plain printable ASCII is copied as it stands
  kFull,  // the expression through Boost.Regex; every location through the XML and charset decoding
};

// Searches the document's bytes (already inflated) and decodes its locations.
[[nodiscard]] DocumentLocations ExtractLocations(const ByteBlock& document, const LocationCodec& codec,
                                                 ExtractMethod method = ExtractMethod::kFast);
