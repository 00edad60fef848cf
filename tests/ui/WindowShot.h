// The carried skin on a test's own windows and what a window shows of it: the skin's
// colours, the one kit of the test process, and a capture of a window's own pixels (what
// the screen shows, not a fresh paint as PrintWindow would make), kept as PNG files.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/UniqueHandle.h"
#include "base/WinHandles_win.h"
#include "harness/PngImage.h"
#include "harness/TestSupport.h"
#include "memmodule/CarriedKit.h"
#include "memmodule/MemoryModule.h"
#include "skinkit/SkinFormat.h"

namespace uitest {

inline skin::Colours CarriedColours() {
  skin::Colours colours{};
  const auto data = CarriedSkinData();
  EXPECT_EQ(skin::ParseSkin(data.data(), static_cast<std::uint32_t>(data.size()), colours), skin::kOk);
  return colours;
}

// The face a skinned button shows in the state it is in: the kit paints the hot face
// while the pointer is on the button (its "QuenloSkin.Hot" property). Where the pointer
// rests is not wholly a test's to say: in a Wine virtual desktop the desktop's process
// may move it back to an earlier place after a move (PointerHand.h says why), so a check
// of the paint reads the state when the window is captured, with no message handled in
// between, and expects that state's face.
inline COLORREF ButtonFace(HWND button, const skin::Colours& skin) {
  return skin.value[::GetPropW(button, L"QuenloSkin.Hot") ? skin::kButtonHot : skin::kButtonFace];
}

// The one kit of this process, as the program holds one: it stays mapped for the
// process's life, since every window of the thread runs its code from then on.
inline MemoryModule& Kit() {
  static MemoryModule kit;
  return kit;
}

inline void DeleteMemoryDc(HDC dc) { ::DeleteDC(dc); }
using UniqueMemoryDc = UniqueHandle<HDC, DeleteMemoryDc>;

// The window, frame included, as the screen shows it: its own pixels copied out.
class WindowShot {
 public:
  explicit WindowShot(HWND window) {
    ::GetWindowRect(window, &rect_);
    width_ = rect_.right - rect_.left;
    height_ = rect_.bottom - rect_.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The window's own device context, its children left in (no DCX_CLIPCHILDREN).
    const HDC source = ::GetDCEx(window, nullptr, DCX_WINDOW | DCX_CACHE);
    const UniqueMemoryDc memory(::CreateCompatibleDC(source));
    void* bits = nullptr;
    const UniqueGdiObj bitmap(::CreateDIBSection(memory.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap && bits) {
      const HGDIOBJ old = ::SelectObject(memory.get(), bitmap.get());
      ::BitBlt(memory.get(), 0, 0, width_, height_, source, 0, 0, SRCCOPY);
      ::GdiFlush();
      const auto* pixels = static_cast<const std::uint32_t*>(bits);
      pixels_.assign(pixels, pixels + static_cast<std::size_t>(width_) * height_);
      ::SelectObject(memory.get(), old);
    }
    ::ReleaseDC(window, source);
  }

  // The pixel at (x, y) of a control's client area (or the window's own), or
  // CLR_INVALID outside the capture.
  [[nodiscard]] COLORREF At(HWND control, int x, int y) const {
    POINT p{x, y};
    ::ClientToScreen(control, &p);
    p.x -= rect_.left;
    p.y -= rect_.top;
    if (p.x < 0 || p.y < 0 || p.x >= width_ || p.y >= height_ || pixels_.empty()) return CLR_INVALID;
    const std::uint32_t bgr = pixels_[static_cast<std::size_t>(p.y) * width_ + p.x];
    return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
  }

  [[nodiscard]] bool SavePng(const std::wstring& path) const {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(pixels_.size() * 3);
    for (const std::uint32_t bgr : pixels_) {
      rgb.push_back(static_cast<std::uint8_t>(bgr >> 16));
      rgb.push_back(static_cast<std::uint8_t>(bgr >> 8));
      rgb.push_back(static_cast<std::uint8_t>(bgr));
    }
    const std::string png = testsupport::PngOfRgb(width_, height_, rgb);
    return !png.empty() && testsupport::WriteBytes(path, png);
  }

 private:
  RECT rect_{};
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

inline std::string Hex(COLORREF colour) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

inline testing::AssertionResult PixelIs(const WindowShot& shot, HWND control, int x, int y, COLORREF expected,
                                 const char* what) {
  const COLORREF seen = shot.At(control, x, y);
  if (seen == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << " of control " << ::GetDlgCtrlID(control) << " at " << x << ","
                                     << y << " is " << Hex(seen) << ", the skin's is " << Hex(expected);
}

}  // namespace uitest
