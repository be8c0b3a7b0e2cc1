/*
 * Checks the device's program-start calls against the journal read back after them. CreateProcessW
 * and ShellExecuteEx record a "launch" or an "open" line, and StartProgramWithArguments an "exec"
 * line whose arguments follow the program after tabs. The expected journals hold only each test's
 * own calls, so each test's device starts with an empty journal. Refused calls are checked for
 * their last error and for leaving no line. A program registered as a companion is really started,
 * and its own line is waited for.
 */
#include "platform/ce/kernel/process.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/kernel/companion_programs.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

using ProcessStartTest = velora::testing::DeviceTest;

TEST_F(ProcessStartTest, AStartIsJournalledWithItsCommandLine) {
  // With no command line at all, only the program path is journalled.
  EXPECT_TRUE(CreateProcessW(u"\\Windows\\calc.exe", nullptr, 0));
  // The creation flag leaves no mark in the journal, and a command line holding a blank is kept as
  // it is after one separating blank.
  EXPECT_TRUE(CreateProcessW(u"\\Windows\\iexplore.exe", u"http://example.org/a b", CREATE_NEW_CONSOLE));
  // An empty command line journals the same as none, with no trailing blank.
  EXPECT_TRUE(CreateProcessW(u"\\Windows\\pword.exe", u"", 0));
  EXPECT_EQ(ce::ReadJournalLines(),
            (std::vector<std::string>{"launch \\Windows\\calc.exe",
                                      "launch \\Windows\\iexplore.exe http://example.org/a b",
                                      "launch \\Windows\\pword.exe"}));
}

// The started program sees the command line as its one argument after the
// device, whatever blanks, quotation marks or dashes it holds: no text can
// become a second argument or an option. The favourites program's fake
// stands in for it, as it journals each argument it is given.
TEST_F(ProcessStartTest, ACompanionGetsTheCommandLineAsItsOneArgument) {
  // Registers a host program for the device path. The started fake then writes a journal line of
  // its own, which this test waits for.
  ce::RegisterCompanionProgram(u"\\Windows\\viewer.exe", ce::ProgramDirectory() / "velora-favourites");
  // Writes a file at the device path that the start then names.
  velora::testing::WriteHostFileBytes(u"\\Windows\\viewer.exe", "program");
  // These are a line with blanks and quotes, one that looks like an option naming another device,
  // one whose quotes and backslashes could split into more words, and one with a tab.
  const char16_t* const commandLines[] = {
      u"http://example.org/a b?q=\"x\"",
      u"--device /tmp/elsewhere",
      u"a\" \"-x\\\" b",
      u"tab\there",
  };
  for (const char16_t* commandLine : commandLines) {
    ASSERT_TRUE(CreateProcessW(u"\\Windows\\viewer.exe", commandLine, 0));
    // The fake's line is its name, a tab, then its one argument escaped onto one line, so a tab in
    // the argument cannot pass for a second field.
    const std::string started = "favourites\t" + ce::Utf16ToUtf8(ce::EscapedOnOneLine(commandLine));
    // The fake runs as a process of its own, so its line is polled for. Only the last line is
    // compared, because earlier rounds leave their lines above it.
    EXPECT_TRUE(velora::testing::PollUntil([&] {
      const auto lines = ce::ReadJournalLines().value_or(std::vector<std::string>{});
      return !lines.empty() && lines.back() == started;
    })) << started;
  }
}

TEST_F(ProcessStartTest, AProgramIsNeeded) {
  // A null program is refused with ERROR_INVALID_PARAMETER even when a command line is given.
  EXPECT_FALSE(CreateProcessW(nullptr, u"x", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // An empty program is refused too; the journal check below shows that neither call started
  // anything.
  EXPECT_FALSE(CreateProcessW(u"", nullptr, 0));
  EXPECT_EQ(ce::ReadJournalLines(), std::vector<std::string>{});
}

TEST_F(ProcessStartTest, AProgramOutsideTheDeviceIsRefusedUnwritten) {
  // Both paths climb above the device root with .. segments, one from the start and one after
  // entering \Windows.
  const char16_t* const outside[] = {u"\\..\\..\\bin\\sh", u"\\Windows\\..\\..\\x.exe"};
  for (const char16_t* program : outside) {
    EXPECT_FALSE(CreateProcessW(program, u"hidden", CREATE_NEW_CONSOLE));
    // A path that leaves the device is reported as not found, and nothing is journalled for it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  }
  // A .. that only comes back into \Windows is allowed, and the journal keeps the path as given
  // rather than folded.
  EXPECT_TRUE(CreateProcessW(u"\\Windows\\..\\Windows\\x.exe", nullptr, 0)) << "a way that stays inside";
  EXPECT_EQ(ce::ReadJournalLines(), (std::vector<std::string>{"launch \\Windows\\..\\Windows\\x.exe"}));
}

TEST_F(ProcessStartTest, AnOpenedFileIsJournalledWithItsParameters) {
  // Builds an entry with parameters, one without parameters, and one with an empty file name.
  SHELLEXECUTEINFO help{60, nullptr, u"peghelp.exe", u"mainhelp.htm#Help_Contents", 1};
  SHELLEXECUTEINFO bare{60, nullptr, u"\\My Documents\\a.txt", nullptr, 1};
  SHELLEXECUTEINFO nameless{60, nullptr, u"", u"x", 1};
  EXPECT_TRUE(ShellExecuteEx(&help));
  EXPECT_TRUE(ShellExecuteEx(&bare));
  // An empty file name is refused with ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(ShellExecuteEx(&nameless));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A null structure fails as well. The journal then holds only the two accepted opens, and the
  // bare one has no trailing blank.
  EXPECT_FALSE(ShellExecuteEx(nullptr));
  EXPECT_EQ(ce::ReadJournalLines(),
            (std::vector<std::string>{"open peghelp.exe mainhelp.htm#Help_Contents", "open \\My Documents\\a.txt"}));
}

// One case: its test name, the arguments passed, and the exact journal line they must give.
struct ArgumentsCase {
  const char* label;
  std::vector<std::u16string> arguments;
  const char* line;
};

class ProgramArgumentsTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<ArgumentsCase> {};

TEST_P(ProgramArgumentsTest, EachArgumentStaysOneWordWhateverItHolds) {
  EXPECT_TRUE(StartProgramWithArguments(u"\\Windows\\tmail.exe", GetParam().arguments, 0));
  EXPECT_EQ(ce::ReadJournalLines(), std::vector<std::string>{GetParam().line});
}

// An empty argument still leaves its tab. Backslashes are doubled and tabs and line breaks become
// backslash escapes, while quotation marks stay as they are, so each argument stays one field on
// one line.
INSTANTIATE_TEST_SUITE_P(
    Texts, ProgramArgumentsTest,
    ::testing::Values(ArgumentsCase{"None", {}, "exec \\Windows\\tmail.exe"},
                      ArgumentsCase{"Plain", {u"-service", u"SMS"}, "exec \\Windows\\tmail.exe\t-service\tSMS"},
                      ArgumentsCase{"Empty", {u"-to", u""}, "exec \\Windows\\tmail.exe\t-to\t"},
                      ArgumentsCase{"QuotesAndBackslashes",
                                    {u"-body", u"say \"hi\\\" -to x\\"},
                                    "exec \\Windows\\tmail.exe\t-body\tsay \"hi\\\\\" -to x\\\\"},
                      ArgumentsCase{"TabsAndLineBreaks", {u"a\tb\r\nc"}, "exec \\Windows\\tmail.exe\ta\\tb\\r\\nc"}),
    [](const auto& info) { return std::string(info.param.label); });

// An empty program is refused before anything is journalled, whatever the arguments are.
TEST_F(ProcessStartTest, AProgramWithArgumentsIsNeeded) {
  const std::u16string arguments[] = {u"x"};
  EXPECT_FALSE(StartProgramWithArguments(u"", arguments, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(ce::ReadJournalLines(), std::vector<std::string>{});
}

}  // namespace
