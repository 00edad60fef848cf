// The instructions box: five lines and the version line, each ended by CR LF, under
// the caption "使用说明！".
#include "ui/Instructions.h"

#include "base/Messages.h"
#include "base/ProgramVersion.h"
#include "base/Text.h"

void ShowInstructions() {
  static constexpr const char* kLines[] = {
      "Quenlo说明",
      "1.将TXT文本 拖入软件 | 格式为完整网址，1行1网址",
      "2.使用sitemap地图 | 自动匹配<loc></loc>中网址",
      "增加功能 校验通过后在提交数据",
      "增加功能 自动记录推送成功数据",
  };
  Text message;
  for (const char* line : kLines) {
    message += line;
    message += "\r\n";
  }
  message += ConcatText("版本 ", ProgramVersionText(), "\r\n");
  ShowMessage(message, kMessagePlain, "使用说明！");
}
