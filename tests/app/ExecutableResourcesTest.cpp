// What both built executables carry for the system, read with the system's own calls:
// the program's icon group (the first one, which Explorer shows) with the committed
// icon's eight images, each decoding to its size; a version resource whose numbers and
// texts agree with the VERSION file at the root of the source; and the window program's
// manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "base/ProgramVersion.h"
#include "base/UniqueHandle.h"
#include "base/WinHandles_win.h"
#include "harness/TestSupport.h"
#include "ui/ProgramIcon.h"

namespace {

void DestroyIconHandle(HICON icon) { ::DestroyIcon(icon); }
using UniqueIcon = UniqueHandle<HICON, DestroyIconHandle>;

std::wstring SourcePath(std::wstring_view relative) {
  std::wstring path = L"Z:" + std::wstring(QUENLO_SOURCE_DIR_WIDE) + L"\\" + std::wstring(relative);
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

// The VERSION file's number, without its line end.
std::string VersionFile() {
  std::string text = testsupport::ReadBytes(SourcePath(L"VERSION"));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

std::wstring Wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | (static_cast<std::uint32_t>(U16(p + 2)) << 16); }

// The images of the committed .ico, by their size in pixels.
std::map<int, std::string> IcoImages() {
  const std::string file = testsupport::ReadBytes(SourcePath(L"tools/icon/quenlo.ico"));
  std::map<int, std::string> images;
  if (file.size() < 6) return images;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  const int count = U16(bytes + 4);
  for (int i = 0; i < count && 6u + 16u * (i + 1) <= file.size(); ++i) {
    const std::uint8_t* entry = bytes + 6 + 16 * i;
    const int side = entry[0] == 0 ? 256 : entry[0];
    images[side] = file.substr(U32(entry + 12), U32(entry + 8));
  }
  return images;
}

class ExecutableResources : public testing::TestWithParam<const wchar_t*> {
 protected:
  void SetUp() override {
    module_.reset(::LoadLibraryExW(testsupport::BuildPath(GetParam()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    ASSERT_TRUE(module_) << "cannot open " << testing::PrintToString(std::wstring(GetParam()));
  }

  // A resource's bytes, empty when it is missing.
  std::string Resource(LPCWSTR name, LPCWSTR type) const {
    const HRSRC found = ::FindResourceW(module_.get(), name, type);
    if (!found) return {};
    const HGLOBAL loaded = ::LoadResource(module_.get(), found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) return {};
    return std::string(static_cast<const char*>(data), ::SizeofResource(module_.get(), found));
  }

  UniqueModule module_;
};

BOOL CALLBACK TakeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR into) {
  *reinterpret_cast<ULONG_PTR*>(into) = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : ~ULONG_PTR{0};
  return FALSE;
}

TEST_P(ExecutableResources, CarryTheProgramIconAtItsEightSizes) {
  ULONG_PTR first = 0;
  ::EnumResourceNamesW(module_.get(), RT_GROUP_ICON, &TakeFirstName, reinterpret_cast<LONG_PTR>(&first));
  EXPECT_EQ(first, static_cast<ULONG_PTR>(kProgramIconId)) << "the program's icon is not the first group";

  const std::string group = Resource(MAKEINTRESOURCEW(kProgramIconId), RT_GROUP_ICON);
  ASSERT_GE(group.size(), 6u);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(group.data());
  EXPECT_EQ(U16(bytes), 0);
  EXPECT_EQ(U16(bytes + 2), 1) << "not an icon group";
  const int count = U16(bytes + 4);
  ASSERT_EQ(group.size(), 6u + 14u * count);

  const std::map<int, std::string> committed = IcoImages();
  ASSERT_EQ(committed.size(), 8u) << "tools/icon/quenlo.ico";
  std::map<int, int> sizes;  // size -> how often the group names it
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* entry = bytes + 6 + 14 * i;
    const int side = entry[0] == 0 ? 256 : entry[0];
    ++sizes[side];
    EXPECT_EQ(entry[1], entry[0]) << side << " px is not square";
    EXPECT_EQ(U16(entry + 6), 32) << side << " px";
    const std::string image = Resource(MAKEINTRESOURCEW(U16(entry + 12)), RT_ICON);
    EXPECT_EQ(image.size(), U32(entry + 8)) << side << " px";
    const auto held = committed.find(side);
    EXPECT_TRUE(held != committed.end() && held->second == image) << side << " px is not the committed icon's image";

    // The system makes an icon of the image at its size.
    const UniqueIcon icon(::CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(image.data())),
                                                     static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0,
                                                     LR_DEFAULTCOLOR));
    ASSERT_TRUE(icon) << side << " px does not decode";
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(icon.get(), &info));
    const UniqueGdiObj colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bitmap{};
    ASSERT_TRUE(::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap));
    EXPECT_EQ(bitmap.bmWidth, side);
    EXPECT_EQ(bitmap.bmHeight, side);
  }
  const std::map<int, int> wanted = {{16, 1}, {20, 1}, {24, 1}, {32, 1}, {40, 1}, {48, 1}, {64, 1}, {256, 1}};
  EXPECT_EQ(sizes, wanted);
}

// One text of the version resource's Chinese (Simplified), Unicode string table.
std::wstring VersionString(const std::string& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
  if (!::VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value) return L"(missing)";
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST_P(ExecutableResources, VersionResourceAgreesWithTheVersionFile) {
  const std::string version = VersionFile();
  unsigned major = 0, minor = 0, patch = 0;
  char rest = 0;
  ASSERT_EQ(std::sscanf(version.c_str(), "%u.%u.%u%c", &major, &minor, &patch, &rest), 3)
      << "VERSION reads " << version;

  const std::wstring path = testsupport::BuildPath(GetParam());
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u) << "no version resource";
  std::string block(size, '\0');
  ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, (major << 16) | minor);
  EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);

  EXPECT_EQ(VersionString(block, L"FileVersion"), Wide(version));
  // The product version names the commit too, as the help box and --version do.
  const std::wstring product = VersionString(block, L"ProductVersion");
  EXPECT_EQ(product, Wide(ProgramVersionText()));
  EXPECT_EQ(product.rfind(Wide(version) + L" (", 0), 0u) << testing::PrintToString(product);
  EXPECT_EQ(VersionString(block, L"OriginalFilename"), std::wstring(GetParam()));
  EXPECT_EQ(VersionString(block, L"ProductName"), L"Quenlo");
}

void ReleaseContext(HANDLE context) { ::ReleaseActCtx(context); }
using UniqueActCtx = UniqueHandle<HANDLE, ReleaseContext, -1>;

// A setting of an activation context, as the system's manifest reader found it.
std::wstring Setting(HANDLE context, const wchar_t* space, const wchar_t* name) {
  wchar_t value[256] = {};
  SIZE_T written = 0;
  if (!::QueryActCtxSettingsW(0, context, space, name, value, ARRAYSIZE(value), &written)) return L"(none)";
  return value;
}

// The window program's manifest, read by the system as it reads it at start: DPI
// awareness per monitor (v2) first, system-wide where that is unknown; and the version.
// (Under Wine 8 a program is per-monitor aware with a manifest or without, so the
// declaration is checked where the system reads it.)
TEST(WindowProgramManifest, DeclaresPerMonitorDpiAwarenessAndTheVersion) {
  const std::wstring path = testsupport::BuildPath(L"quenlo.exe");
  ACTCTXW request{};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  const UniqueActCtx context(::CreateActCtxW(&request));
  ASSERT_TRUE(context) << "the manifest does not load: error " << ::GetLastError();
  EXPECT_EQ(Setting(context.get(), L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness"),
            L"PerMonitorV2, System");
  EXPECT_EQ(Setting(context.get(), L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware"), L"true");

  const UniqueModule module(::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(module);
  const HRSRC found = ::FindResourceW(module.get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  ASSERT_TRUE(found);
  const std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(module.get(), found))),
                             ::SizeofResource(module.get(), found));
  const std::string identity =
      "version=\"" + VersionFile() + ".0\" processorArchitecture=\"x86\" name=\"Quenlo.Quenlo\"";
  EXPECT_NE(manifest.find(identity), std::string::npos) << manifest.substr(0, 400);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ExecutableResources, testing::Values(L"quenlo.exe", L"quenlo-cli.exe"),
                         [](const testing::TestParamInfo<const wchar_t*>& info) {
                           return std::wstring(info.param) == L"quenlo.exe" ? std::string("Window")
                                                                            : std::string("Console");
                         });

}  // namespace
