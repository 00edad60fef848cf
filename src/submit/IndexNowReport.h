// What a batch with IndexNow on reports of it: the settings it took at its start, each
// row's IndexNow state (the list's fourth column, the console's fourth field) and the
// texts the user sees. Shared by the window and the console.
#pragma once

#include <optional>
#include <string_view>

#include "base/Text.h"

// IndexNow's settings as a batch takes them (mip_push.ini's indexnow_* keys): on when
// the key is set.
struct IndexNowSettings {
  Text key;          // follows base/IndexNowKey.h's rules
  Text keyLocation;  // the key file's address; empty: {scheme}://{host}/{key}.txt
  Text url;          // the IndexNow endpoint
};

// How one row's IndexNow submission ended.
enum class IndexNowOutcome {
  kSubmitted,         // 200
  kReceived,          // 202: received, the key is still being validated
  kAlreadySubmitted,  // indexnow.txt has the URL: nothing sent
  kFailed,            // the key file, the request or its answer failed; the text says how
};

// One row's IndexNow state. `row` is the row's place in the batch's job, as in RowReport.
struct IndexNowRowReport {
  int row = -1;
  IndexNowOutcome outcome = IndexNowOutcome::kFailed;
  Text text;  // what the fourth column shows
};

// Column 4 texts, as the user sees them in the list.
inline constexpr std::string_view kTextIndexNowColumn = "IndexNow";
inline constexpr std::string_view kTextIndexNowSubmitted = "已提交";
inline constexpr std::string_view kTextIndexNowReceived = "已接收（待验证密钥）";
inline constexpr std::string_view kTextIndexNowAlreadySubmitted = "未提交（已提交过）";
