// One result of the sitemap location search: where the whole match and its location group stand.
#pragma once

#include <cstdint>

struct SitemapMatch {
  struct Group {
    std::int32_t offset = 0;  // bytes from the start of the searched text
    std::int32_t length = 0;
    bool matched = false;
  };
  Group whole;     // group 0
  Group location;  // group 1
};
