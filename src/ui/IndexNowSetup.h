// The IndexNow settings dialog's rules, without the window: which address "验证"
// fetches the key file from, what it concludes from what came back, and what 确定
// saves. Plain C++: tested natively in tables.
#pragma once

#include <optional>
#include <string_view>

#include "base/Text.h"

// The dialog's three boxes, as typed or as kept in mip_push.ini.
struct IndexNowFields {
  Text key;
  Text keyLocation;  // optional: where the key file stands instead of each host's root
  Text url;          // the IndexNow endpoint
};

// The key file at the root of the page's host: "{scheme}://{host}/{key}.txt" of an
// http or https address (the port kept, a user name and password left out, the scheme
// in lower case); a text without a scheme is taken as an https host (the XML box may
// hold one). Empty when the text names no such host.
[[nodiscard]] Text KeyFileAddress(std::string_view page, std::string_view key);

// Where "验证" fetches the key file, and what the dialog says of the choice.
struct KeyFileChoice {
  Text address;  // empty: nothing to fetch, `said` tells why
  Text said;
};
// The key location when it is set; else the key file of the list's first URL; else,
// for an empty list, of the XML box's site.
[[nodiscard]] KeyFileChoice ChooseKeyFile(const IndexNowFields& fields, std::string_view firstListUrl,
                                          std::string_view sitemapBox);

// What a fetch of the key file brought.
struct FetchedKeyFile {
  Text failure;  // why nothing came (an HTTP status, a network error); empty when the body came
  Text body;     // the file's bytes
};
// "验证"'s conclusion: whether the file holds the key (its text trimmed of blanks and
// line ends, a UTF-8 byte order mark left out) and, when not, why.
struct KeyFileVerdict {
  bool holdsKey = false;
  Text said;
};
[[nodiscard]] KeyFileVerdict JudgeKeyFile(std::string_view key, std::string_view address,
                                          const FetchedKeyFile& fetched);

// What 确定 does with the boxes: either the values to keep (each trimmed; an empty key
// keeps IndexNow off, an empty endpoint is the default one), or why nothing is kept.
struct IndexNowSave {
  std::optional<IndexNowFields> kept;
  Text refusal;
  enum class Box { kNone, kKey, kKeyLocation, kUrl } box = Box::kNone;  // the box to fix
};
[[nodiscard]] IndexNowSave DecideIndexNowSave(const IndexNowFields& typed);
