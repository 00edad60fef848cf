// The words for a log that a batch that pushes (or submits to IndexNow) may not start on.
#include "submit/SuccessLog.h"

Text PushRefusalText(const LogOpening& opening) {
  switch (opening.result) {
    case LogOpening::Result::kNotOpened:
      return ConcatText("success.txt 无法打开，为避免重复推送，本次不提交。", opening.reason);
    case LogOpening::Result::kNotReadWhole:
      return ConcatText("success.txt 无法完整读取，为避免重复推送，本次不提交。", opening.reason);
    case LogOpening::Result::kOpened:
    case LogOpening::Result::kNotCreated: break;
  }
  return {};
}

Text IndexNowLogRefusalText(const LogOpening& opening) {
  switch (opening.result) {
    case LogOpening::Result::kNotOpened:
      return ConcatText("indexnow.txt 无法打开，为避免重复提交，本次不提交 IndexNow。", opening.reason);
    case LogOpening::Result::kNotReadWhole:
      return ConcatText("indexnow.txt 无法完整读取，为避免重复提交，本次不提交 IndexNow。", opening.reason);
    case LogOpening::Result::kOpened:
    case LogOpening::Result::kNotCreated: break;
  }
  return {};
}
