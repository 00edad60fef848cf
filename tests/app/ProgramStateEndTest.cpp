// The program's state ends with the mapped kit left alone: its hooks may be called
// until the process ends, so the kit is neither unmapped nor told to detach.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "app/AppState.h"
#include "harness/TestSupport.h"
#include "memmodule/CallByAddress.h"
#include "memmodule/SkinAttach.h"

namespace {

TEST(ProgramStateEnd, LeavesTheKitMappedAndMakesNoCallIntoIt) {
  const std::string bytes = testsupport::ReadBytes(testsupport::BuildPath(L"tests\\memmodule\\fxkitstub.dll"));
  ASSERT_FALSE(bytes.empty());
  std::uint32_t recordedProc = 0;
  {
    AppState app;
    MemoryModule& kit = app.skinKit;
    ASSERT_TRUE(kit.Load(ByteBlock(bytes.begin(), bytes.end())));
    AttachSkin(kit);
    recordedProc = kit.GetProc("Recorded");
    ASSERT_NE(recordedProc, 0u);
    ASSERT_EQ(CallByAddress(recordedProc, 6u), 1u);
  }
  // The state is gone; the kit's code is still there to call, and was told nothing more.
  EXPECT_EQ(CallByAddress(recordedProc, 6u), 1u);  // no further attach
  EXPECT_EQ(CallByAddress(recordedProc, 7u), 0u);  // and no detach
}

}  // namespace
