// The key file's address, its check and what a set key location covers.
#include "submit/IndexNowKeyFile.h"

#include <optional>

namespace {

// Where the path of a URL starts (its first "/" after the host), or the URL's end.
std::size_t PathStart(std::string_view url) {
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos) return url.size();
  const std::size_t slash = url.find('/', colon + 3);
  return slash == std::string_view::npos ? url.size() : slash;
}

}  // namespace

std::string KeyFileAddress(const IndexNowOrigin& origin, std::string_view key, std::string_view keyLocation) {
  if (!keyLocation.empty()) return std::string(keyLocation);
  std::string address = origin.scheme + "://" + origin.host + "/";
  address.append(key);
  address.append(".txt");
  return address;
}

bool KeyLocationCovers(std::string_view keyLocation, std::string_view url) {
  const std::optional<IndexNowOrigin> keyOrigin = OriginOf(keyLocation);
  const std::optional<IndexNowOrigin> urlOrigin = OriginOf(url);
  if (!keyOrigin || !urlOrigin || !(*keyOrigin == *urlOrigin)) return false;
  std::string_view keyPath = keyLocation.substr(PathStart(keyLocation));
  keyPath = keyPath.substr(0, keyPath.find_first_of("?#"));
  const std::size_t lastSlash = keyPath.rfind('/');
  if (lastSlash == std::string_view::npos) return false;
  const std::string_view folder = keyPath.substr(0, lastSlash + 1);
  std::string_view urlPath = url.substr(PathStart(url));
  if (urlPath.empty()) urlPath = "/";
  return urlPath.substr(0, folder.size()) == folder;
}
