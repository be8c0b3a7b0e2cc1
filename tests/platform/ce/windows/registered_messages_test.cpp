#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/stopped_lock_holder.h"

namespace {

class RegisteredMessagesTest : public velora::testing::DeviceTest {
 protected:
  void WriteTable(const std::string& bytes) {
    std::ofstream(device_.path() / "run" / "window-messages", std::ios::binary) << bytes;
  }
};

TEST_F(RegisteredMessagesTest, NumbersAreStableDistinctAndIgnoreAsciiCase) {
  const UINT first = RegisterWindowMessageW(u"SHWMAppNotify");
  const UINT second = RegisterWindowMessageW(u"WMVeloraAppPing");
  EXPECT_EQ(first, 0xC000u);
  EXPECT_EQ(second, 0xC001u);
  EXPECT_EQ(RegisterWindowMessageW(u"shwmappnotify"), first);
  EXPECT_EQ(RegisterWindowMessageW(u"WMVeloraAppPing"), second);
}

// A damaged table must not be started afresh: numbers already handed out
// would then be given to other names.
TEST_F(RegisteredMessagesTest, ADamagedTableIsRefusedNotRenumbered) {
  const std::vector<std::string> damaged = {
      std::string("JUNK"),
      std::string("VWMN\x01\x00\x00\x00", 8),                   // one name promised, none there
      std::string("VWMN\x01\x00\x00\x00\x05\x00\x00\x00", 12),  // name longer than the file
      std::string("VWMN\x00\x00\x00\x00\x01", 9),               // trailing byte
  };
  for (const auto& bytes : damaged) {
    WriteTable(bytes);
    SetLastError(0);
    EXPECT_EQ(RegisterWindowMessageW(u"SHWMAppNotify"), 0u) << bytes.size() << " bytes";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
  }
}

TEST_F(RegisteredMessagesTest, NoRunFolderAndEmptyNamesGiveNoNumber) {
  SetLastError(0);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  std::filesystem::remove_all(device_.path() / "run");
  EXPECT_EQ(RegisterWindowMessageW(u"SHWMAppNotify"), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(RegisteredMessagesTest, AStoppedHolderOfTheTableFailsANewNameWithATimeoutAndLeavesTheNumbers) {
  ASSERT_EQ(RegisterWindowMessageW(u"SHWMAppNotify"), 0xC000u);
  velora::testing::StoppedLockHolder holder(ce::RunDirectory() / "window-messages.lock");
  ASSERT_TRUE(holder.held());
  const ce::DebugOutputCapture debug(true);
  UINT number = 1;
  DWORD error = 0;
  EXPECT_TRUE(holder.ReturnsWhileHeld([&] {
    number = RegisterWindowMessageW(u"WMVeloraAppPing");
    error = GetLastError();
  }));
  EXPECT_EQ(number, 0u);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));

  holder.Kill();
  EXPECT_EQ(RegisterWindowMessageW(u"WMVeloraAppPing"), 0xC001u);
  EXPECT_EQ(RegisterWindowMessageW(u"SHWMAppNotify"), 0xC000u);
}

}  // namespace
