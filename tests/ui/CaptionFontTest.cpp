// The caption buttons' symbol font: Wine draws minimize, maximize and close as Marlett
// glyphs, and a substitute face turns them into the letters "0 1 r".
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/WinHandles_win.h"

namespace {

void DeleteDcHandle(HDC dc) { ::DeleteDC(dc); }
using UniqueDc = UniqueHandle<HDC, DeleteDcHandle>;

TEST(CaptionFont, MarlettIsARealFaceNotASubstitute) {
  const UniqueDc dc(::CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  // The request the non-client painting makes: the face by name, symbol charset.
  const UniqueGdiObj font(::CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SYMBOL_CHARSET,
                                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                        DEFAULT_PITCH, L"Marlett"));
  ASSERT_TRUE(font);
  const HGDIOBJ previous = ::SelectObject(dc.get(), font.get());

  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc.get(), LF_FACESIZE, face);
  TEXTMETRICW metrics = {};
  const BOOL gotMetrics = ::GetTextMetricsW(dc.get(), &metrics);
  ::SelectObject(dc.get(), previous);

  EXPECT_EQ(std::wstring(face), L"Marlett");
  ASSERT_TRUE(gotMetrics);
  EXPECT_EQ(metrics.tmCharSet, SYMBOL_CHARSET);
}

}  // namespace
