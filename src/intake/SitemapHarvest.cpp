// Fetching a sitemap (and an index's children) and turning its locations into rows.
#include "intake/SitemapHarvest.h"

#include "intake/ImportText.h"
#include "intake/SitemapExtract.h"
#include "intake/SitemapGunzip.h"
#include "intake/XmlText.h"

namespace {

// Markup, a reference or a non-ASCII byte: the location needs more than a copy.
bool NeedsDecoding(std::string_view raw) {
  for (const char c : raw) {
    if (c == '&' || c == '<' || static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// A location that carries markup, references or other characters, on its way to GBK.
Text DecodeLocation(std::string_view trimmed, const DocumentEncoding& encoding, const LocationCodec& codec) {
  std::string utf8;
  if (encoding.kind == DocumentEncoding::Kind::kCodePage) {
    utf8 = codec.utf8FromCodePage(trimmed, encoding.codePage);
  } else {
    utf8.assign(trimmed);
  }
  const std::string decoded = DecodeXmlContent(utf8);
  return IsPlainAscii(decoded) ? Text(decoded) : codec.gbkFromUtf8(decoded);
}

void AddLocation(PackedTexts& out, std::string_view raw, const DocumentEncoding& encoding,
                 const LocationCodec& codec) {
  const std::string_view trimmed = TrimXmlSpace(raw);
  if (trimmed.empty()) return;
  // Plain ASCII reads the same in every charset a sitemap may declare, and in GBK.
  if (!NeedsDecoding(trimmed)) {
    out.Add(trimmed);
    return;
  }
  const Text location = DecodeLocation(trimmed, encoding, codec);
  if (!location.empty()) out.Add(location);
}

// Inflates a gzip body in place; false when it carries the signature but cannot be read.
bool Inflate(ByteBlock& body) {
  const std::string_view bytes(reinterpret_cast<const char*>(body.data()), body.size());
  if (!LooksGzipped(bytes)) return true;
  GunzipResult inflated = Gunzip(bytes);
  if (!inflated.ok) return false;
  body = std::move(inflated.bytes);
  return true;
}

// Fetches and inflates one document; the cause of a failure, or empty.
Text FetchInflated(std::string_view address, const DocumentFetcher& fetch, ByteBlock& body) {
  FetchedDocument doc = fetch(address);
  if (!doc.failure.empty()) return doc.failure;
  body = std::move(doc.body);
  if (!Inflate(body)) return "gzip 数据无法解压";
  return {};
}

}  // namespace

DocumentLocations ExtractLocations(const ByteBlock& document, const LocationCodec& codec) {
  DocumentLocations result;
  const std::string_view bytes(reinterpret_cast<const char*>(document.data()), document.size());
  const DocumentEncoding encoding = DetectDocumentEncoding(bytes);
  std::string converted;
  std::string_view text = bytes.substr(encoding.bomLength);
  if (encoding.kind == DocumentEncoding::Kind::kUtf16Le || encoding.kind == DocumentEncoding::Kind::kUtf16Be) {
    converted = Utf8FromUtf16(text, encoding.kind == DocumentEncoding::Kind::kUtf16Be);
    text = converted;
  } else if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
    text = text.substr(0, zero);  // the document is a text, and a text ends at a zero byte
  }
  if (FindLocations(text, result.matches) == LocationSearch::kPatternRejected) {
    result.patternRejected = true;
    return result;
  }
  result.isIndex = IsSitemapIndex(text);
  std::size_t total = 0;
  for (const SitemapMatch& match : result.matches) total += static_cast<std::size_t>(match.location.length);
  result.locations.Reserve(result.matches.size(), total);
  for (const SitemapMatch& match : result.matches) {
    AddLocation(result.locations, LocationBytes(text, match), encoding, codec);
  }
  return result;
}

SitemapHarvest HarvestSitemap(std::string_view address, const DocumentFetcher& fetch, const LocationCodec& codec) {
  SitemapHarvest harvest;
  DocumentLocations top;
  {
    ByteBlock body;
    harvest.fetchFailure = FetchInflated(address, fetch, body);
    if (!harvest.fetchFailure.empty()) return harvest;
    top = ExtractLocations(body, codec);
  }
  harvest.patternRejected = top.patternRejected;
  if (!top.isIndex || top.patternRejected) {
    harvest.matches = std::move(top.matches);
    harvest.rows = std::move(top.locations);
    return harvest;
  }
  // A sitemap index: its locations name sitemaps, whose own locations are the rows.
  for (std::size_t i = 0; i < top.locations.size(); ++i) {
    const std::string_view child = top.locations[i];
    ByteBlock body;
    Text cause = FetchInflated(child, fetch, body);
    DocumentLocations found;
    if (cause.empty()) {
      found = ExtractLocations(body, codec);
      if (found.isIndex) cause = "又是一个sitemap索引，不再继续获取";
    }
    body = ByteBlock();
    if (!cause.empty()) {
      harvest.skippedChildren.push_back({Text(child), std::move(cause)});
      continue;
    }
    harvest.matches.insert(harvest.matches.end(), found.matches.begin(), found.matches.end());
    harvest.rows.Append(found.locations);
  }
  return harvest;
}
