/*
 * Tests the keyboard driver calls. OpenDriver opens only "KBD1:", whatever its case.
 * DriverIoControl accepts IOCTL_KBD_INJECT_KEY with exactly one well-formed 4-byte word and
 * records it for InjectedKeys. SetKeyboardDriverState makes the driver absent or refusing. The
 * fixture resets the driver before and after each test, so no state, open handle or recorded key
 * passes from one test to the next.
 */
#include "platform/ce/kernel/keyboard_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"

namespace {

class KeyboardDriverStandIn : public ::testing::Test {
 protected:
  void SetUp() override { ce::ResetKeyboardDriver(); }
  void TearDown() override { ce::ResetKeyboardDriver(); }
};

TEST_F(KeyboardDriverStandIn, OpensOnlyTheKeyboardByName) {
  const struct {
    const char16_t* name;
    bool opens;
  } cases[] = {
      {u"KBD1:", true}, {u"kbd1:", true}, {u"KBD2:", false}, {u"KBD1", false}, {u"", false}, {u"KBD1:x", false}};
  for (const auto& c : cases) {
    SetLastError(0);
    HANDLE driver = ce::OpenDriver(c.name);
    EXPECT_EQ(driver != nullptr, c.opens);
    if (driver != nullptr) {
      EXPECT_TRUE(ce::CloseDriver(driver));
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    }
  }
  // Each handle that opened was closed in the loop, and failed opens must count none, so the count
  // is back at zero.
  EXPECT_EQ(ce::OpenKeyboardDriverHandles(), 0);
}

TEST_F(KeyboardDriverStandIn, AbsentDriverDoesNotOpen) {
  ce::SetKeyboardDriverState(ce::KeyboardDriverState::kAbsent);
  EXPECT_EQ(ce::OpenDriver(u"KBD1:"), nullptr);
}

TEST_F(KeyboardDriverStandIn, IoControlAcceptsOnlyOneWellFormedKeyWord) {
  const uint32_t word = 0x00720001;
  const uint32_t badHalf = 0x00720002;
  const uint64_t wide = 0x00720001;
  const struct {
    const char* name;
    DWORD code;
    const void* input;
    DWORD size;
    // Last error is cleared before each call, so for an accepted case it must still read 0 when
    // the call returns TRUE.
    DWORD error;  // 0: accepted
  } cases[] = {
      {"key down", IOCTL_KBD_INJECT_KEY, &word, 4, 0},
      {"other code", IOCTL_KBD_INJECT_KEY + 4, &word, 4, static_cast<DWORD>(ERROR_NOT_SUPPORTED)},
      {"no input", IOCTL_KBD_INJECT_KEY, nullptr, 4, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
      {"short input", IOCTL_KBD_INJECT_KEY, &word, 2, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
      {"long input", IOCTL_KBD_INJECT_KEY, &wide, 8, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
      {"state neither up nor down", IOCTL_KBD_INJECT_KEY, &badHalf, 4, static_cast<DWORD>(ERROR_INVALID_PARAMETER)},
  };
  HANDLE driver = ce::OpenDriver(u"KBD1:");
  ASSERT_NE(driver, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetLastError(0);
    EXPECT_EQ(ce::DriverIoControl(driver, c.code, c.input, c.size, nullptr, 0), c.error == 0 ? TRUE : FALSE);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // Only the first case is accepted, so exactly one word is kept. The 8-byte input holds the same
  // value as word, yet it adds nothing.
  EXPECT_EQ(ce::InjectedKeys(), std::vector<uint32_t>{word});
  EXPECT_TRUE(ce::CloseDriver(driver));
}

TEST_F(KeyboardDriverStandIn, ClosedHandleIsRefused) {
  HANDLE driver = ce::OpenDriver(u"KBD1:");
  ASSERT_TRUE(ce::CloseDriver(driver));
  const uint32_t word = 0x00730001;
  SetLastError(0);
  // A closed handle is refused with ERROR_INVALID_HANDLE and cannot be closed a second time.
  EXPECT_FALSE(ce::DriverIoControl(driver, IOCTL_KBD_INJECT_KEY, &word, 4, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ce::CloseDriver(driver));
  EXPECT_TRUE(ce::InjectedKeys().empty());
}

TEST_F(KeyboardDriverStandIn, RefusingDriverKeepsNothing) {
  // A refusing driver still opens, unlike kAbsent, but rejects every key with ERROR_NOT_SUPPORTED.
  ce::SetKeyboardDriverState(ce::KeyboardDriverState::kRefusing);
  HANDLE driver = ce::OpenDriver(u"KBD1:");
  ASSERT_NE(driver, nullptr);
  const uint32_t word = 0x00730001;
  SetLastError(0);
  EXPECT_FALSE(ce::DriverIoControl(driver, IOCTL_KBD_INJECT_KEY, &word, 4, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_TRUE(ce::CloseDriver(driver));
  EXPECT_TRUE(ce::InjectedKeys().empty());
}

}  // namespace
