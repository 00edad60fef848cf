// The exit clean-up leaves the mapped kit alone: worker threads may still run while the
// process ends, so the kit is neither unmapped nor told to detach.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/AppState.h"
#include "harness/TestSupport.h"
#include "memmodule/CallByAddress.h"
#include "memmodule/SkinAttach.h"

namespace {

TEST(ExitCleanup, KeepsTheKitMappedAndMakesNoCallIntoIt) {
  const std::string bytes = testsupport::ReadBytes(testsupport::BuildPath(L"tests\\memmodule\\fxkitstub.dll"));
  ASSERT_FALSE(bytes.empty());
  AppState& app = *new AppState;  // as the program keeps it: never freed
  MemoryModule& kit = app.skinKit;
  ASSERT_TRUE(kit.Load(ByteBlock(bytes.begin(), bytes.end())));
  AttachSkin(kit);
  const auto recorded = [&](int what) { return CallByAddress(kit.GetProc("Recorded"), static_cast<std::uint32_t>(what)); };
  ASSERT_EQ(recorded(6), 1u);
  const std::uint32_t base = kit.GetHandle();
  ExitCleanup(app);
  EXPECT_EQ(app.skinKit.GetHandle(), base);
  EXPECT_EQ(recorded(6), 1u);  // no further attach
  EXPECT_EQ(recorded(7), 0u);  // and no detach
}

}  // namespace
