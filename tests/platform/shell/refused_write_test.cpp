// The shell's device state on a device root that cannot take it: the call
// says why with the error it met, for the device tool to name.
#include <gtest/gtest.h>

#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/shell/input_panel.h"
#include "platform/shell/notification.h"
#include "tests/support/device_fixture.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"

namespace refused_write_test {
namespace {

constexpr char16_t kClass[] = u"{11111111-2222-3333-4444-555555555555}";

using RefusedWriteTest = velora::testing::DeviceTest;

TEST_F(RefusedWriteTest, AnInputPanelOnAReadOnlyRootLeavesWriteProtectionAsTheLastError) {
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  ce::SetDeviceRoot(view.path());
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(SipShowIM(SIPF_ON));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT));
  ce::SetDeviceRoot(device_.path());
}

// The registry takes the notification, but the journal's disk is full.
TEST_F(RefusedWriteTest, ANotificationWhoseJournalLineFindsNoRoomSaysTheDiskIsFull) {
  velora::testing::SmallFilesystem run(ce::RunDirectory(), 1024 * 1024);
  if (!run.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  run.Fill();
  EXPECT_EQ(SHNotificationAdd(kClass, 1), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
}

}  // namespace
}  // namespace refused_write_test
