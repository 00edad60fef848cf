// The window's icons, as the taskbar, Alt+Tab and the caption read them from its class:
// the program's own at the system's big and small sizes. This test program carries the
// icon resource as both executables do, and the expected images are taken from the
// icon group by the system's own choice of size.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "base/WinHandles_win.h"
#include "ui/ProgramIcon.h"
#include "ui/UiFixture.h"

namespace {

using uitest::MainWindowTest;

void DestroyIconHandle(HICON icon) { ::DestroyIcon(icon); }
using UniqueIcon = UniqueHandle<HICON, DestroyIconHandle>;

struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<DWORD> pixels;  // 32-bit, top-down
};

IconPixels Read(HICON icon) {
  IconPixels read;
  ICONINFO info{};
  if (!::GetIconInfo(icon, &info)) return read;
  const UniqueGdiObj colour(info.hbmColor), mask(info.hbmMask);
  BITMAP bitmap{};
  if (!info.hbmColor || !::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) return read;
  read.width = bitmap.bmWidth;
  read.height = bitmap.bmHeight;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format.bmiHeader.biWidth = bitmap.bmWidth;
  format.bmiHeader.biHeight = -bitmap.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  read.pixels.resize(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight);
  const HDC screen = ::GetDC(nullptr);
  const int rows = ::GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, read.pixels.data(), &format, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  if (rows != bitmap.bmHeight) read.pixels.clear();
  return read;
}

// The program icon's image for a size, chosen from the group as the system chooses.
UniqueIcon ResourceImage(int width, int height) {
  const HMODULE self = ::GetModuleHandleW(nullptr);
  const HRSRC groupFound = ::FindResourceW(self, MAKEINTRESOURCEW(kProgramIconId), RT_GROUP_ICON);
  if (!groupFound) return UniqueIcon();
  auto* group = static_cast<PBYTE>(::LockResource(::LoadResource(self, groupFound)));
  const int id = ::LookupIconIdFromDirectoryEx(group, TRUE, width, height, LR_DEFAULTCOLOR);
  const HRSRC imageFound = ::FindResourceW(self, MAKEINTRESOURCEW(id), RT_ICON);
  if (!imageFound) return UniqueIcon();
  auto* image = static_cast<PBYTE>(::LockResource(::LoadResource(self, imageFound)));
  return UniqueIcon(::CreateIconFromResourceEx(image, ::SizeofResource(self, imageFound), TRUE, 0x00030000, width,
                                               height, LR_DEFAULTCOLOR));
}

TEST_F(MainWindowTest, BigAndSmallIconsAreTheProgramsOwn) {
  struct Size {
    int classIndex;
    int widthMetric;
    int heightMetric;
    const char* name;
  };
  const IconPixels systemDefault = Read(::LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)));
  for (const Size& size : {Size{GCLP_HICON, SM_CXICON, SM_CYICON, "big"},
                           Size{GCLP_HICONSM, SM_CXSMICON, SM_CYSMICON, "small"}}) {
    SCOPED_TRACE(size.name);
    const auto icon = reinterpret_cast<HICON>(::GetClassLongPtrW(Main(), size.classIndex));
    ASSERT_TRUE(icon) << "no icon set";
    const IconPixels shown = Read(icon);
    EXPECT_EQ(shown.width, ::GetSystemMetrics(size.widthMetric));
    EXPECT_EQ(shown.height, ::GetSystemMetrics(size.heightMetric));
    const UniqueIcon expected = ResourceImage(shown.width, shown.height);
    ASSERT_TRUE(expected) << "this test program carries no icon of that size";
    const IconPixels own = Read(expected.get());
    ASSERT_FALSE(own.pixels.empty());
    EXPECT_TRUE(shown.pixels == own.pixels) << "the window shows another image than the program's icon";
    EXPECT_FALSE(shown.pixels == systemDefault.pixels) << "the window shows the system's default icon";
  }
}

}  // namespace
