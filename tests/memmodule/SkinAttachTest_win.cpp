// LoadSkinKit and AttachSkin against a stand-in kit that records its calls: what the
// attach routine is handed, that it is called once, and that the exit clean-up makes
// no call into the kit.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "harness/TestSupport.h"
#include "memmodule/CallByAddress.h"
#include "memmodule/CarriedKit.h"
#include "memmodule/SkinAttach.h"

namespace {

ByteBlock Fixture(const wchar_t* name) {
  const std::string bytes = testsupport::ReadBytes(testsupport::BuildPath(std::wstring(L"tests\\memmodule\\") + name));
  return ByteBlock(bytes.begin(), bytes.end());
}

// The one kit of this test's process, as the program holds one.
MemoryModule& Kit() {
  static MemoryModule kit;
  return kit;
}

std::uint32_t Recorded(int what) { return CallByAddress(Kit().GetProc("Recorded"), static_cast<std::uint32_t>(what)); }

TEST(SkinAttach, HandsTheCarriedSkinItselfWithNoPasswordOnce) {
  ASSERT_TRUE(Kit().Load(Fixture(L"fxkitstub.dll")));
  AttachSkin(Kit());
  const auto skin = CarriedSkinData();
  EXPECT_EQ(Recorded(0), AddressOf(skin.data()));  // the constant, not a copy
  EXPECT_EQ(Recorded(1), skin.size());
  EXPECT_EQ(Recorded(2), 0u);  // the address 0, not an empty text
  EXPECT_EQ(Recorded(3), 0u);
  EXPECT_EQ(Recorded(4), 0u);
  EXPECT_EQ(Recorded(5), 0u);
  EXPECT_EQ(Recorded(6), 1u);
  EXPECT_EQ(Recorded(7), 0u);
}

TEST(SkinAttach, NothingIsCalledWithoutAKitOrWithoutItsAttachRoutine) {
  AttachSkin(Kit());  // the kit is empty: no address, no call
  ASSERT_TRUE(Kit().Load(Fixture(L"fxbasic.dll")));
  AttachSkin(Kit());  // fxbasic.dll has no SkinAttachRes
  EXPECT_EQ(Kit().GetProc("SkinAttachRes"), 0u);
  EXPECT_EQ(CallByAddress(Kit().GetProc("AttachCount")), 1u);
}

TEST(SkinAttach, LoadSkinKitMapsTheCarriedKit) {
  LoadSkinKit(Kit());
  EXPECT_NE(Kit().GetHandle(), 0u);
  EXPECT_NE(Kit().GetProc("SkinAttachRes"), 0u);
  // The carried kit is the built DLL byte for byte.
  const std::string built = testsupport::ReadBytes(testsupport::BuildPath(L"skinkit\\skinkit.dll"));
  const auto carried = CarriedKitImage();
  EXPECT_EQ(std::string(carried.begin(), carried.end()), built);
}

}  // namespace
