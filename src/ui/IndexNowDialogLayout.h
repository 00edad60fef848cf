// The IndexNow settings dialog's layout table: every control's rect at 96 DPI in the
// client area, scaled edge by edge for the dialog's DPI as the other windows' tables are
// (WindowLayout.h). The dialog has one size at each DPI. Plain C++.
#pragma once

#include <array>
#include <string_view>

#include "ui/WindowLayout.h"

namespace layout::indexnow {

// The client area at 96 DPI; the frame is added for the dialog's style.
inline constexpr Size kDesignClient = {420, 220};

enum class Kind { kLabel, kEdit, kButton, kDefaultButton, kStatus };

struct ControlPlace {
  Kind kind;
  std::string_view caption;
  Rect design;
};

// The controls in the order they are made (the Tab order):
//   kKeyLabel       "密钥："                12, 15   88 x 20
//   kKeyEdit        the key                100, 12  216 x 22
//   kGenerate       "生成密钥"             324, 11   84 x 24
//   kLocationLabel  "密钥文件地址："        12, 45   88 x 20
//   kLocationEdit   the key location       100, 42  308 x 22   (may stay empty)
//   kUrlLabel       "提交接口："            12, 75   88 x 20
//   kUrlEdit        the IndexNow endpoint  100, 72  308 x 22
//   kSaveFile       "保存密钥文件…"        100, 104 112 x 24
//   kVerify         "验证"                 220, 104  80 x 24
//   kStatus         what 验证 and 保存 say   12, 136 396 x 40   (wraps, three lines)
//   kOk             "确定"                 244, 184  76 x 24
//   kCancel         "取消"                 332, 184  76 x 24
enum Slot : int {
  kKeyLabel,
  kKeyEdit,
  kGenerate,
  kLocationLabel,
  kLocationEdit,
  kUrlLabel,
  kUrlEdit,
  kSaveFile,
  kVerify,
  kStatus,
  kOk,
  kCancel,
  kSlotCount
};

inline constexpr std::array<ControlPlace, kSlotCount> kControls = {{
    {Kind::kLabel, "密钥：", {12, 15, 100, 35}},
    {Kind::kEdit, "", {100, 12, 316, 34}},
    {Kind::kButton, "生成密钥", {324, 11, 408, 35}},
    {Kind::kLabel, "密钥文件地址：", {12, 45, 100, 65}},
    {Kind::kEdit, "", {100, 42, 408, 64}},
    {Kind::kLabel, "提交接口：", {12, 75, 100, 95}},
    {Kind::kEdit, "", {100, 72, 408, 94}},
    {Kind::kButton, "保存密钥文件…", {100, 104, 212, 128}},
    {Kind::kButton, "验证", {220, 104, 300, 128}},
    {Kind::kStatus, "", {12, 136, 408, 176}},
    {Kind::kDefaultButton, "确定", {244, 184, 320, 208}},
    {Kind::kButton, "取消", {332, 184, 408, 208}},
}};

[[nodiscard]] inline Rect PlaceControl(Slot slot, int dpi) {
  if (slot < 0 || slot >= kSlotCount) return {};
  return ScaleRect(kControls[static_cast<std::size_t>(slot)].design, dpi);
}
[[nodiscard]] inline Size ClientSize(int dpi) { return ScaleSize(kDesignClient, dpi); }

}  // namespace layout::indexnow
