// The pure part of the charset stage: the quick test for a meta tag.
#include "http/PageCharset.h"

namespace http {

bool MayDeclareCharset(std::string_view head) {
  constexpr std::string_view kMeta = "<meta";
  for (std::size_t i = 0; i + kMeta.size() <= head.size(); ++i) {
    bool same = true;
    for (std::size_t j = 0; j < kMeta.size() && same; ++j) {
      char c = head[i + j];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      same = c == kMeta[j];
    }
    if (same) return true;
  }
  return false;
}

}  // namespace http
