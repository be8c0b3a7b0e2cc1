// velora-device contact as separate processes on a temporary device root.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/damaged_table.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"
#include "tests/tools/velora-device/device_command_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

using ContactCommandTest = velora::testing::DeviceCommandTest;

// Each watch is given --count 4, so it exits after the four changes made below. The test then
// waits on both and needs their outputs equal, line for line, in the order the changes were made.
TEST_F(ContactCommandTest, TwoWatchesSeeTheSameChangesInTheSameOrder) {
  // A change before the watches start, so that the log's end they take is 1.
  ASSERT_EQ(Run({"contact", "add", "FirstName=Before"}).out, "1\n");
  ChildProcess first(
      Command({"contact", "watch", "--count", "4", "--timeout", velora::testing::TestDeadlineSeconds()}));
  ChildProcess second(
      Command({"contact", "watch", "--count", "4", "--timeout", velora::testing::TestDeadlineSeconds()}));
  // The marks are the sentinel; nothing is written until both hold the end.
  velora::testing::PollUntil([&] { return WatchingPastStart("pim.db") >= 2; });
  // The poll stops at two or more marks; this pins the count to exactly the two watches started
  // here.
  ASSERT_EQ(WatchingPastStart("pim.db"), 2u);
  // OIDs follow the contact made before the watches, so Ann gets 2 and Bo 3; these are the ids
  // each watch prints with its change lines.
  ASSERT_EQ(Run({"contact", "add", "FirstName=Ann"}).out, "2\n");
  ASSERT_EQ(Run({"contact", "add", "FirstName=Bo"}).out, "3\n");
  // The set shows in each watch as changed\t2 and the delete as deleted\t3, after the two created
  // lines.
  ASSERT_EQ(Run({"contact", "set", "2", "LastName=Lee"}).exitCode, 0);
  ASSERT_EQ(Run({"contact", "delete", "3"}).exitCode, 0);
  // Wait returns each watch's exit status and output once it has seen its four changes or its
  // timeout has run out.
  const ProcessResult one = first.Wait();
  const ProcessResult two = second.Wait();
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(two.exitCode, 0) << two.err;
  EXPECT_EQ(one.out, "created\t2\ncreated\t3\nchanged\t2\ndeleted\t3\n");
  EXPECT_EQ(two.out, one.out);
}

TEST_F(ContactCommandTest, ShowPrintsEachPropertyWithAValueAsAddTookIt) {
  ASSERT_EQ(Run({"contact",
                 "add",
                 "FirstName=Ann",
                 "LastName=Lee",
                 "MobileTelephoneNumber=+44",
                 "Birthday=1850-05-01",
                 "ZeqFavorite=true",
                 "ZeqFavoriteNumber=Email2Address"})
                .out,
            "1\n");
  // An empty value clears FirstName, so it drops out of show. The lower-case name zeqfavorite is
  // still taken as ZeqFavorite and turns it to false.
  ASSERT_EQ(Run({"contact", "set", "1", "FirstName=", "zeqfavorite=false"}).exitCode, 0);
  // Show lists only properties that hold a value. Sms and Mms carry the mobile number, and
  // DisplayName reads Lee once FirstName is cleared. Birthday is expected as 1900-05-01, not the
  // 1850 date that add was given.
  EXPECT_EQ(Run({"contact", "show", "1"}).out,
            "OID\t1\nLastName\tLee\nMobileTelephoneNumber\t+44\nBirthday\t1900-05-01\nSms\t+44\nMms\t+44\n"
            "DisplayName\tLee\nZeqFavoriteNumber\tEmail2Address\nZeqFavorite\tfalse\n");
}

// One run of a contact command, made after a single contact (OID 1) has been added, with the exit
// status the run must end with.
struct ContactExitCase {
  std::vector<std::string> words;
  int exitCode;
  const char* says = nullptr;     // what the error line holds; null: not checked
  const char* damaged = nullptr;  // the table or index that cannot be read; null: none
};

class ContactExitTest : public ContactCommandTest, public ::testing::WithParamInterface<ContactExitCase> {};

TEST_P(ContactExitTest, UnknownContactsAndUnreadableStoresFailAsSuchAndBadWordsAreUsage) {
  ASSERT_EQ(Run({"contact", "add", "FirstName=Ann"}).exitCode, 0);
  // The damage comes after the add, so contact 1 exists but can no longer be read.
  if (GetParam().damaged != nullptr) {
    ASSERT_TRUE(velora::testing::DamageTable(device_.path() / "pim.db", GetParam().damaged));
  }
  const ProcessResult result = Run(GetParam().words);
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  if (GetParam().says != nullptr) {
    // The text only has to appear somewhere in standard error, not fill it.
    EXPECT_NE(result.err.find(GetParam().says), std::string::npos) << result.err;
  }
}

// A contact that cannot be read is not called missing.
constexpr const char* kContactUnreadable = "cannot read contact 1: the database is damaged (error 1009)";

// Exit 1 covers unknown contacts, unreadable tables and unknown property names such as Shoe or
// Colour; exit 2 covers rejected values and malformed words. The OID 4294967297 lies past the
// 32-bit range and still fails with 1, not as usage. List is damaged through items_by_folder
// rather than items.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactExitTest,
    ::testing::Values(ContactExitCase{{"contact", "show", "2"}, 1, "no contact 2"},
                      ContactExitCase{{"contact", "delete", "0"}, 1, "no contact 0"},
                      ContactExitCase{{"contact", "set", "4294967297", "FirstName=Bo"}, 1},
                      ContactExitCase{{"contact", "picture", "2", "/dev/null"}, 1, "no contact 2"},
                      ContactExitCase{{"contact", "choose", "2"}, 1, "no contact 2"},
                      ContactExitCase{{"contact", "show", "1"}, 1, kContactUnreadable, "items"},
                      ContactExitCase{{"contact", "set", "1", "FirstName=Bo"}, 1, kContactUnreadable, "items"},
                      ContactExitCase{{"contact", "delete", "1"}, 1, kContactUnreadable, "items"},
                      ContactExitCase{{"contact", "picture", "1", "/dev/null"}, 1, kContactUnreadable, "items"},
                      ContactExitCase{{"contact", "choose", "1"}, 1, kContactUnreadable, "items"},
                      ContactExitCase{{"contact", "list"},
                                      1,
                                      "cannot read the contacts: the database is damaged (error 1009)",
                                      "items_by_folder"},
                      ContactExitCase{{"contact", "set", "1", "Nickname=Bo", "Shoe=42"}, 1},
                      ContactExitCase{{"contact", "add", "Colour=red"}, 1},
                      ContactExitCase{{"contact", "set", "1", "Birthday=1990-13-01"}, 2},
                      ContactExitCase{{"contact", "set", "1", "Birthday=yesterday"}, 2},
                      ContactExitCase{{"contact", "set", "1", "ZeqFavorite=yes"}, 2},
                      ContactExitCase{{"contact", "set", "1", "ZeqFavoriteNumber=FileAs"}, 2},
                      ContactExitCase{{"contact", "set", "1", "DisplayName=X"}, 2},
                      ContactExitCase{{"contact", "set", "1", "FirstName=a\tb"}, 2},
                      ContactExitCase{{"contact", "set", "1", "FirstName"}, 2}, ContactExitCase{{"contact", "show"}, 2},
                      ContactExitCase{{"contact", "watch", "now"}, 2}, ContactExitCase{{"contact"}, 2}));

// A fresh root is made under the test's own root. The sample set ends at OID 12: show 12 succeeds
// and show 13 fails with 1.
TEST_F(ContactCommandTest, InitImportsTheSampleContacts) {
  const std::string fresh = (device_.path() / "fresh").string();
  ASSERT_EQ(RunProgram({ProgramPath("velora-device"), "--device", fresh, "init"}).exitCode, 0);
  const ProcessResult shown = RunProgram({ProgramPath("velora-device"), "--device", fresh, "contact", "show", "3"});
  EXPECT_NE(shown.out.find("ZeqFavoriteNumber\tEmail2Address\n"), std::string::npos) << shown.out;
  EXPECT_EQ(RunProgram({ProgramPath("velora-device"), "--device", fresh, "contact", "show", "12"}).exitCode, 0);
  EXPECT_EQ(RunProgram({ProgramPath("velora-device"), "--device", fresh, "contact", "show", "13"}).exitCode, 1);
}

}  // namespace
