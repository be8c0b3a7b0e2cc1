// A lock under run/ whose holder was stopped while holding it: the taker
// gives up after its wait instead of stopping with it.
#include "platform/ce/files/run_lock.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"
#include "tests/support/stopped_lock_holder.h"

namespace {

using RunLockTest = velora::testing::DeviceTest;

TEST_F(RunLockTest, AStoppedHolderIsGivenUpOnWithADebugLineAndTheLockIsTakenOnceItHasGone) {
  velora::testing::StoppedLockHolder holder(ce::RunDirectory() / "records.lock");
  ASSERT_TRUE(holder.held());
  const ce::DebugOutputCapture debug(true);
  bool held = true;
  DWORD error = 0;
  EXPECT_TRUE(holder.ReturnsWhileHeld([&] {
    const ce::RunLock lock("records.lock");
    held = lock.held();
    error = lock.error();
  }));
  EXPECT_FALSE(held);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_NE(debug.Text().find(u"records.lock"), std::u16string::npos) << ce::Utf16ToUtf8(debug.Text());

  holder.Kill();
  const ce::RunLock lock("records.lock");
  EXPECT_TRUE(lock.held());
  EXPECT_EQ(lock.error(), 0u);
}

}  // namespace
