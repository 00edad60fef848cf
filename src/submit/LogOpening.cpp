// The words for a log that could not be read whole.
#include "submit/SuccessLog.h"

Text NotReadWholeText(const LogOpening& opening) {
  return ConcatText("success.txt 无法完整读取，为避免重复推送，本次不提交。", opening.reason);
}
