// velora-device mms as the outside MMS client: what it stores, how it lists
// it, what a deletion does to the client's flag, and the words it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/velora-device/device_command_fixture.h"

namespace {

using velora::testing::DeviceCommandTest;
using velora::testing::RunInProcess;

// Add runs mms add in this process with the caller's words after it, and stops the test on any
// exit other than 0.
class MmsCommandTest : public DeviceCommandTest {
 protected:
  void Add(std::vector<std::string> words) {
    words.insert(words.begin(), {"mms", "add"});
    const auto added = RunInProcess(words);
    ASSERT_EQ(added.exit, 0) << added.out;
  }
};

TEST_F(MmsCommandTest, MessagesAreListedNewestFirstWithTheirFields) {
  // A time without seconds lists with :00 added, and the T becomes a space. A missing --name
  // leaves its column empty, a missing --type lists as 135, and a tab in the text prints as
  // backslash t.
  Add({"k1", "--from", "+4930111", "--name", "Anna Bell", "--time", "2026-05-01T12:30", "hello\tthere"});
  Add({"k2", "--from", "bob@example.invalid", "--time", "2026-05-02T08:00:15", "--type", "130", "second"});
  EXPECT_EQ(RunInProcess({"mms", "list"}).out,
            "k2\tbob@example.invalid\t\t2026-05-02 08:00:15\t130\tsecond\n"
            "k1\t+4930111\tAnna Bell\t2026-05-01 12:30:00\t135\thello\\tthere\n");
}

// The flag is the client's own value, where the shell and any other program
// of the phone look for it: read here by a second process.
TEST_F(MmsCommandTest, DeleteRemovesTheKeyAndSetsTheFlagOnlyWhenItWasThere) {
  // The flag is read by reg get run as a separate velora-device process through Run, not in this
  // process.
  const std::vector<std::string> readFlag = {"reg", "get", "HKLM", "Software\\BTBApps\\MMSC", "DeleteMessage"};
  Add({"k1", "--from", "+1", "one"});
  Add({"k2", "--from", "+2", "two"});
  // K1 does not match k1, so that delete exits 1 and the flag stays absent, making reg get exit 1;
  // only the successful delete writes 1.
  EXPECT_EQ(RunInProcess({"mms", "delete", "K1"}).exit, 1) << "keys match exactly";
  EXPECT_EQ(Run(readFlag).exitCode, 1);
  EXPECT_EQ(RunInProcess({"mms", "delete", "k1"}).exit, 0);
  EXPECT_EQ(Run(readFlag).out, "1\n");
  const auto listed = RunInProcess({"mms", "list"}).out;
  EXPECT_EQ(listed.substr(0, listed.find('\t')), "k2");
}

// The shell starts the client's program by the name the client gives it.
TEST_F(MmsCommandTest, TheSamplePhoneConfiguresTheClientsProgram) {
  // init on a new root must record, under the Programs key, the program path for the name
  // MMSC.exe.
  const std::string fresh = (device_.path() / "fresh").string();
  const std::string tool = velora::testing::ProgramPath("velora-device");
  ASSERT_EQ(velora::testing::RunProgram({tool, "--device", fresh, "init"}).exitCode, 0);
  const auto program = velora::testing::RunProgram(
      {tool, "--device", fresh, "reg", "get", "HKLM", "Software\\Velora\\Device\\Programs", "MMSC.exe"});
  EXPECT_EQ(program.out, "\\Windows\\MMSC.exe\n") << program.err;
}

struct WordsCase {
  const char* label;
  std::vector<std::string> words;
};

class MmsWordsTest : public DeviceCommandTest, public ::testing::WithParamInterface<WordsCase> {};

// Every case must exit 2 and leave the list empty. The bad time is a date that does not exist, and
// the bad type has a letter in it.
TEST_P(MmsWordsTest, IncompleteOrUnknownWordsAreAUsageErrorAndStoreNothing) {
  EXPECT_EQ(RunInProcess(GetParam().words).exit, 2);
  EXPECT_EQ(RunInProcess({"mms", "list"}).out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Words, MmsWordsTest,
    ::testing::Values(WordsCase{"NoFrom", {"mms", "add", "k", "text"}},
                      WordsCase{"EmptyFrom", {"mms", "add", "k", "--from", "", "text"}},
                      WordsCase{"EmptyKey", {"mms", "add", "", "--from", "+1", "text"}},
                      WordsCase{"NoText", {"mms", "add", "k", "--from", "+1"}},
                      WordsCase{"TwiceFrom", {"mms", "add", "k", "--from", "+1", "--from", "+2", "text"}},
                      WordsCase{"UnknownOption", {"mms", "add", "k", "--from", "+1", "--subject", "s", "text"}},
                      WordsCase{"BadTime", {"mms", "add", "k", "--from", "+1", "--time", "2026-02-30T10:00", "t"}},
                      WordsCase{"BadType", {"mms", "add", "k", "--from", "+1", "--type", "13x", "text"}},
                      WordsCase{"DeleteWithoutKey", {"mms", "delete"}},
                      WordsCase{"ListWithWord", {"mms", "list", "all"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
