// velora-device sms, mail deliver and message as separate processes on a
// temporary device root, as the phone's radio, mail transport and
// messaging program.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/test_deadline.h"
#include "tests/tools/velora-device/device_command_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;

// Each test starts with the SMS and ActiveSync stores, which the sms deliver and mail deliver
// commands below deliver into; a fatal failure here means the test body is not run.
class MessageCommandTest : public velora::testing::DeviceCommandTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run({"mail", "store", "add", "SMS"}).exitCode, 0);
    ASSERT_EQ(Run({"mail", "store", "add", "ActiveSync"}).exitCode, 0);
  }
};

// Two watches, each told to print three events and exit, start after one SMS already exists. Each
// must see the new SMS within half a second, and both must print the same created, created,
// deleted sequence.
TEST_F(MessageCommandTest, TwoWatchesSeeADeliveredSmsInTheSameOrderWithinHalfASecond) {
  // A change before the watches start, so that the log's end they take is
  // past the start.
  ASSERT_EQ(Run({"sms", "deliver", "+4930000", "Before"}).out, "1\n");
  ChildProcess first(
      Command({"message", "watch", "--count", "3", "--timeout", velora::testing::TestDeadlineSeconds()}));
  ChildProcess second(
      Command({"message", "watch", "--count", "3", "--timeout", velora::testing::TestDeadlineSeconds()}));
  // The marks are the sentinel; nothing is written until both hold the end.
  velora::testing::PollUntil([&] { return WatchingPastStart("messages.db") >= 2; });
  // PollUntil can give up, so the count is checked again: exactly two marks means both watches
  // hold the end and no third watcher is counted.
  ASSERT_EQ(WatchingPastStart("messages.db"), 2u);
  // Ids count up from the SMS delivered before the watches: that one got 1, so this one is 2,
  // matching the created line both watches wait for.
  ASSERT_EQ(Run({"sms", "deliver", "+4930111", "Hi there"}).out, "2\n");
  const auto delivered = std::chrono::steady_clock::now();
  EXPECT_TRUE(first.WaitForOutput("created\t2\n"));
  EXPECT_TRUE(second.WaitForOutput("created\t2\n"));
  // The half-second bound runs from the return of the deliver process until both watches have
  // printed the line.
  EXPECT_LT(std::chrono::steady_clock::now() - delivered, std::chrono::milliseconds(500));
  ASSERT_EQ(Run({"sms", "deliver", "+4930222", "Second"}).out, "3\n");
  ASSERT_EQ(Run({"message", "delete", "2"}).exitCode, 0);
  // Each watch exits after its third line, so these waits end once the delete of message 2 has
  // been reported.
  const ProcessResult one = first.Wait();
  const ProcessResult two = second.Wait();
  EXPECT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(one.out, "created\t2\ncreated\t3\ndeleted\t2\n");
  EXPECT_EQ(two.out, one.out);
}

// Delivers an HTML MIME body. show must report the To header as the receiver and the subject with
// its newline escaped as backslash n. The body must come out as text with the tag dropped, &amp;
// decoded and the two UTF-8 bytes kept as they are.
TEST_F(MessageCommandTest, AMimeMailShowsItsBodyTextAndReceiver) {
  const auto mime = device_.path() / "mail.eml";
  std::ofstream(mime, std::ios::binary)
      << "To: Owner <owner@velora.example>\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
         "<p>Caf\xC3\xA9 &amp; cake</p>\r\n";
  ASSERT_EQ(Run({"mail",
                 "deliver",
                 "ActiveSync",
                 "--from",
                 "ann@example.org",
                 "--name",
                 "Ann",
                 "--subject",
                 "Two\nlines",
                 "--mime",
                 mime.string()})
                .out,
            "1\n");
  const ProcessResult show = Run({"message", "show", "1"});
  ASSERT_EQ(show.exitCode, 0) << show.err;
  EXPECT_NE(show.out.find("receiver\tOwner <owner@velora.example>\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("subject\tTwo\\nlines\n"), std::string::npos) << show.out;
  EXPECT_NE(show.out.find("body\tCaf\xC3\xA9 & cake\n"), std::string::npos) << show.out;
  // A list line is id, store, folder, message class, sender, escaped subject and read state,
  // separated by tabs; the sender column holds the --name given, not the address.
  EXPECT_EQ(Run({"message", "list"}).out, "1\tActiveSync\tInbox\tIPM.Note\tAnn\tTwo\\nlines\tunread\n");
}

// After the delete, both show and a second delete of the same id exit with 1, not the usage status
// 2.
TEST_F(MessageCommandTest, ADeletedMessageIsNoLongerShown) {
  ASSERT_EQ(Run({"sms", "deliver", "+4930111", "Hi"}).out, "1\n");
  ASSERT_EQ(Run({"message", "show", "1"}).exitCode, 0);
  ASSERT_EQ(Run({"message", "delete", "1"}).exitCode, 0);
  EXPECT_EQ(Run({"message", "show", "1"}).exitCode, 1);
  EXPECT_EQ(Run({"message", "delete", "1"}).exitCode, 1);
}

// Ids are shared across stores, so the mail takes 2 and the SMS store lists only 3 and then 1,
// newest first. A folder that exists but holds nothing prints nothing.
TEST_F(MessageCommandTest, ListsNewestFirstOfTheStoreAndFolderAsked) {
  ASSERT_EQ(Run({"sms", "deliver", "+1", "old"}).out, "1\n");
  ASSERT_EQ(Run({"mail", "deliver", "ActiveSync", "--from", "a@b.c", "--text", "body"}).out, "2\n");
  ASSERT_EQ(Run({"sms", "deliver", "+2", "new"}).out, "3\n");
  EXPECT_EQ(Run({"message", "list", "SMS"}).out,
            "3\tSMS\tInbox\tIPM.SMStext\t+2\tnew\tunread\n1\tSMS\tInbox\tIPM.SMStext\t+1\told\tunread\n");
  EXPECT_EQ(Run({"message", "list", "SMS", "Sent Items"}).out, "");
}

struct MoveCase {
  const char* word;
  const char* folder;
};

class MessageMoveTest : public MessageCommandTest, public ::testing::WithParamInterface<MoveCase> {};

// move prints the message's id back, and the listing shows the folder that the word maps to; the
// last case passes a folder's full name instead of a word.
TEST_P(MessageMoveTest, MovesIntoTheFolderItsWordNamesAndPrintsTheId) {
  ASSERT_EQ(Run({"sms", "deliver", "+1", "hello"}).out, "1\n");
  EXPECT_EQ(Run({"message", "move", "1", GetParam().word}).out, "1\n");
  EXPECT_EQ(Run({"message", "list", "SMS"}).out,
            std::string("1\tSMS\t") + GetParam().folder + "\tIPM.SMStext\t+1\thello\tunread\n");
}

INSTANTIATE_TEST_SUITE_P(Words, MessageMoveTest,
                         ::testing::Values(MoveCase{"deleted", "Deleted Items"}, MoveCase{"sent", "Sent Items"},
                                           MoveCase{"drafts", "Drafts"}, MoveCase{"outbox", "Outbox"},
                                           MoveCase{"inbox", "Inbox"}, MoveCase{"Deleted Items", "Deleted Items"}));

struct ExitCase {
  std::vector<std::string> words;
  int exitCode;
};

class MessageExitTest : public MessageCommandTest, public ::testing::WithParamInterface<ExitCase> {};

// Exit 1 is for well-formed names, ids or files that are not there, including an unknown folder
// word for move. Exit 2 is for wrong word shapes: an id of x or 0, a move with no folder, an
// unknown verb, a missing --from, or both --text and --html.
TEST_P(MessageExitTest, UnknownStoresFoldersAndIdsFailAndBadWordsAreUsage) {
  EXPECT_EQ(Run(GetParam().words).exitCode, GetParam().exitCode);
}

INSTANTIATE_TEST_SUITE_P(
    Words, MessageExitTest,
    ::testing::Values(ExitCase{{"message", "list", "Nope"}, 1}, ExitCase{{"message", "list", "SMS", "Trash"}, 1},
                      ExitCase{{"message", "show", "7"}, 1}, ExitCase{{"message", "delete", "7"}, 1},
                      ExitCase{{"message", "move", "7", "deleted"}, 1}, ExitCase{{"message", "move", "1", "bin"}, 1},
                      ExitCase{{"message", "move", "1"}, 2}, ExitCase{{"message", "show", "x"}, 2},
                      ExitCase{{"message", "show", "0"}, 2}, ExitCase{{"message", "watch", "now"}, 2},
                      ExitCase{{"message"}, 2}, ExitCase{{"sms", "deliver", "+1"}, 2},
                      ExitCase{{"sms", "send", "+1", "x"}, 2},
                      ExitCase{{"mail", "deliver", "Nope", "--from", "a@b", "--text", "x"}, 1},
                      ExitCase{{"mail", "deliver", "ActiveSync", "--text", "x"}, 2},
                      ExitCase{{"mail", "deliver", "ActiveSync", "--from", "a", "--text", "x", "--html", "f"}, 2},
                      ExitCase{{"mail", "deliver", "ActiveSync", "--from", "a", "--mime", "/no/such/file"}, 1}));

}  // namespace
