#include "platform/ce/kernel/process.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/last_error.h"
#include "tests/support/device_fixture.h"

namespace {

using ProcessStartTest = velora::testing::DeviceTest;

TEST_F(ProcessStartTest, AStartIsJournalledWithItsCommandLine) {
  EXPECT_TRUE(CreateProcessW(u"\\Windows\\calc.exe", nullptr, 0));
  EXPECT_TRUE(CreateProcessW(u"\\Windows\\iexplore.exe", u"http://example.org/a b", CREATE_NEW_CONSOLE));
  EXPECT_TRUE(CreateProcessW(u"\\Windows\\pword.exe", u"", 0));
  EXPECT_EQ(ce::ReadJournalLines(),
            (std::vector<std::string>{"launch \\Windows\\calc.exe",
                                      "launch \\Windows\\iexplore.exe http://example.org/a b",
                                      "launch \\Windows\\pword.exe"}));
}

TEST_F(ProcessStartTest, AProgramIsNeeded) {
  EXPECT_FALSE(CreateProcessW(nullptr, u"x", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(CreateProcessW(u"", nullptr, 0));
  EXPECT_EQ(ce::ReadJournalLines(), std::vector<std::string>{});
}

TEST_F(ProcessStartTest, AnOpenedFileIsJournalledWithItsParameters) {
  SHELLEXECUTEINFO help{60, nullptr, u"peghelp.exe", u"mainhelp.htm#Help_Contents", 1};
  SHELLEXECUTEINFO bare{60, nullptr, u"\\My Documents\\a.txt", nullptr, 1};
  SHELLEXECUTEINFO nameless{60, nullptr, u"", u"x", 1};
  EXPECT_TRUE(ShellExecuteEx(&help));
  EXPECT_TRUE(ShellExecuteEx(&bare));
  EXPECT_FALSE(ShellExecuteEx(&nameless));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(ShellExecuteEx(nullptr));
  EXPECT_EQ(ce::ReadJournalLines(),
            (std::vector<std::string>{"open peghelp.exe mainhelp.htm#Help_Contents", "open \\My Documents\\a.txt"}));
}

}  // namespace
