/*
 * Sends talk and end keys through KeyboardDriver::SendKey to the ce keyboard driver and checks
 * three things: the words the driver received, that no handle stays open, and the line that
 * reaches the debug output when the driver is absent or refuses the key.
 */
#include "application/input/keyboard_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/kernel/keyboard_driver.h"

namespace {

using Velora::Services::Navigator::KeyboardDriver;

class KeyboardDriverTest : public ::testing::Test {
 protected:
  // Resetting both before and after keeps a driver state or injected keys set by one test from
  // reaching the next.
  void SetUp() override { ce::ResetKeyboardDriver(); }
  void TearDown() override { ce::ResetKeyboardDriver(); }

  ce::DebugOutputCapture debug_{true};
};

struct KeyCase {
  uint32_t key;
  bool down;
  uint32_t word;
};

TEST_F(KeyboardDriverTest, KeysReachTheDriverAsOneWordEach) {
  // The expected words differ only in the low bit, which is set for key down, and in 0x72 versus
  // 0x73 for talk versus end.
  const KeyCase cases[] = {
      {KeyboardDriver::kTalkKey, true, 0x00720001},
      {KeyboardDriver::kTalkKey, false, 0x00720000},
      {KeyboardDriver::kEndKey, true, 0x00730001},
      {KeyboardDriver::kEndKey, false, 0x00730000},
  };
  std::vector<uint32_t> expected;
  for (const KeyCase& c : cases) {
    KeyboardDriver::SendKey(c.key, c.down);
    expected.push_back(c.word);
  }
  EXPECT_EQ(ce::InjectedKeys(), expected);
  EXPECT_EQ(ce::OpenKeyboardDriverHandles(), 0);
  EXPECT_EQ(debug_.Text(), u"");
}

TEST_F(KeyboardDriverTest, MissingDriverIsReportedOnTheDebugOutput) {
  ce::SetKeyboardDriverState(ce::KeyboardDriverState::kAbsent);
  KeyboardDriver::SendKey(KeyboardDriver::kTalkKey, true);
  EXPECT_EQ(debug_.Text(), u"Error: Cannot open KBD1:\r\n");
  EXPECT_TRUE(ce::InjectedKeys().empty());
}

TEST_F(KeyboardDriverTest, RefusedKeyIsReportedAndTheDriverClosed) {
  ce::SetKeyboardDriverState(ce::KeyboardDriverState::kRefusing);
  KeyboardDriver::SendKey(KeyboardDriver::kEndKey, false);
  EXPECT_EQ(debug_.Text(), u"Error: KBD1 ioctl failed\r\n");
  EXPECT_TRUE(ce::InjectedKeys().empty());
  EXPECT_EQ(ce::OpenKeyboardDriverHandles(), 0);
}

}  // namespace
