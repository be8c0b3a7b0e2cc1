// velora-device send: usage in-process, the backlight from a separate process.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ce/kernel/msg_queue.h"
#include "platform/ce/kernel/power.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"
#include "tools/velora-device/commands.h"

namespace {

using velora::testing::ProgramPath;
using velora::testing::RunProgram;

class SendCommandTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    // A queue that this test reads, with messages of up to 276 bytes, the size of the buffers read
    // below.
    const MSGQUEUEOPTIONS options{sizeof(MSGQUEUEOPTIONS), 0, 0, 276, TRUE};
    queue_ = CreateMsgQueue(nullptr, &options);
    // Every power notification is posted to the queue, so the test can read the transition each
    // send causes.
    request_ = RequestPowerNotifications(queue_, POWER_NOTIFY_ALL);
    ASSERT_NE(request_, nullptr);
  }
  void TearDown() override {
    // Notifications are stopped before the queue they write to is closed.
    StopPowerNotifications(request_);
    CloseMsgQueue(queue_);
  }

  int Send(const std::string& state) {
    const auto result =
        RunProgram({ProgramPath("velora-device"), "--device", device_.path().string(), "send", "backlight", state});
    EXPECT_EQ(result.err, "");
    return result.exitCode;
  }

  // The system power state the next transition names.
  std::u16string NextTransition() {
    BYTE buffer[276] = {};
    DWORD size = 0;
    // Waits up to the test's deadline; "(nothing)" means no notification came in time.
    if (!ReadMsgQueue(queue_, buffer, sizeof buffer, &size, velora::testing::TestDeadlineMs(), nullptr))
      return u"(nothing)";
    const auto* record = reinterpret_cast<const POWER_BROADCAST*>(buffer);
    if (record->Message != PBT_TRANSITION) return u"(other)";
    // The state's name is a NUL-terminated UTF-16 string after the header; the zeroed buffer keeps
    // a short record terminated.
    return std::u16string(reinterpret_cast<const char16_t*>(buffer + kPowerBroadcastHeaderSize));
  }

  HANDLE queue_ = nullptr;
  HANDLE request_ = nullptr;
};

CEDEVICE_POWER_STATE Backlight() {
  CEDEVICE_POWER_STATE state = PwrDeviceUnspecified;
  // Reads the backlight device's power state and checks that the query itself succeeds.
  EXPECT_EQ(GetDevicePower(ce::kBacklightDevice, POWER_NAME, &state), static_cast<DWORD>(ERROR_SUCCESS));
  return state;
}

TEST_F(SendCommandTest, AnotherProcessSwitchesTheBacklightForThisOne) {
  // "off" posts the transition "backlightoff" and leaves the backlight at D4; "on" posts "on" and
  // brings it back to D0.
  ASSERT_EQ(Send("off"), 0);
  EXPECT_EQ(NextTransition(), u"backlightoff");
  EXPECT_EQ(Backlight(), D4);
  ASSERT_EQ(Send("on"), 0);
  EXPECT_EQ(NextTransition(), u"on");
  EXPECT_EQ(Backlight(), D0);
}

TEST_F(SendCommandTest, WrongWordsAreUsageErrorsThatChangeNothing) {
  // Missing, extra, wrongly cased or out-of-range words for send and window, among them tap
  // coordinates outside 16 bits and message numbers that are signed, hexadecimal, overflowing or
  // followed by text.
  const std::vector<std::vector<std::string>> cases = {
      {"send"},
      {"send", "backlight"},
      {"send", "backlight", "dim"},
      {"send", "backlight", "OFF"},
      {"send", "backlight", "off", "now"},
      {"send", "home", "now"},
      {"send", "key"},
      {"send", "key", "0"},
      {"send", "key", "255"},
      {"send", "key", "0x41"},
      {"send", "key", "65", "66"},
      {"send", "tap", "1"},
      {"send", "tap", "1", "2", "3"},
      {"send", "tap", "32768", "0"},
      {"send", "tap", "0", "-32769"},
      {"send", "tap", "x", "1"},
      {"send", "flick"},
      {"send", "flick", "UP"},
      {"send", "flick", "up", "down"},
      {"send", "close", "now"},
      {"send", "message", "1026", "0"},
      {"send", "message", "1026", "0", "0", "0"},
      {"send", "message", "12abc", "0", "0"},
      {"send", "message", "-5", "0", "0"},
      {"send", "message", "0x100000000", "0", "0"},
      {"send", "message", "1026", "-1", "0"},
      {"send", "message", "1026", "0", "0x"},
      {"send", "message", "1026", "0", "+1"},
      {"send", "message", "1026", "0", "99999999999999999999"},
      {"send", "message", "74", "0", "12345"},
      {"send", "message", "0x4a", "0", "0"},
      {"send", "copydata"},
      {"send", "copydata", "1"},
      {"send", "copydata", "1", "--home", "--back"},
      {"send", "copydata", "-1", "--home"},
      {"send", "copydata", "0x10000000000000000", "--home"},
      {"send", "copydata", "one", "--home"},
      {"send", "copydata", "1", "\xFF"},
      {"send", "press"},
      {"send", "rotate"},
      {"send", "rotate", "45"},
      {"send", "rotate", "90", "180"},
      {"send", "sip", "ON"},
      {"send", "sip"},
      {"window"},
      {"window", "open"},
      {"window", "open", "Notes", "--owner", "today"},
      {"window", "close"},
      {"window", "list", "all"},
      {"window", "shut", "Notes"},
  };
  for (const auto& words : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(velora::device::RunCommand(words, out, err), velora::device::kExitUsage) << words.back();
    // Each usage error prints the usage with both the send and the window lines, not just the line
    // for the verb given.
    EXPECT_NE(err.str().find("send backlight on|off"), std::string::npos) << words.back();
    EXPECT_NE(err.str().find("window close CLASS"), std::string::npos) << words.back();
  }
  // No refused command switched the backlight: it is still D0 and no notification is queued, since
  // a read with no wait fails.
  EXPECT_EQ(Backlight(), D0);
  BYTE buffer[276];
  DWORD size = 0;
  EXPECT_FALSE(ReadMsgQueue(queue_, buffer, sizeof buffer, &size, 0, nullptr));
}

}  // namespace
