// velora-device message query, store and account as processes of their own
// on a temporary device root: a consumer's live query, and the stores as the
// account settings manage them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/test_deadline.h"
#include "tests/tools/velora-device/device_command_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;

// The SMS store is added through the top-level store command and Work through mail store. Sms
// checks that each delivery prints the id the caller expects.
class MessageQueryCommandTest : public velora::testing::DeviceCommandTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run({"store", "add", "SMS"}).exitCode, 0);
    ASSERT_EQ(Run({"mail", "store", "add", "Work"}).exitCode, 0);
  }
  void Sms(const std::string& number, const std::string& text, const std::string& id) {
    ASSERT_EQ(Run({"sms", "deliver", number, text}).out, id + "\n");
  }
};

// The query first prints its existing rows as position, id, sender and text, then ready, then one
// line per change. Sorted newest first, the new SMS lands at position 0, and its deletion is
// reported at that same position with id 2.
TEST_F(MessageQueryCommandTest, AWatchedQuerySeesANewerSmsFirstAndItsDeletion) {
  Sms("+4930111", "Older", "1");
  ChildProcess query(Command({"message",
                              "query",
                              "SMS",
                              "--sort",
                              "DeliveryTime",
                              "--desc",
                              "--watch",
                              "--count",
                              "2",
                              "--timeout",
                              velora::testing::TestDeadlineSeconds()}));
  // Its notifications are followed from before it prints that it is ready.
  ASSERT_TRUE(query.WaitForOutput("ready\n"));
  Sms("+4930222", "Newer", "2");
  const auto delivered = std::chrono::steady_clock::now();
  EXPECT_TRUE(query.WaitForOutput("added\t0\t2\n"));
  // The two-second bound runs from the return of the deliver process until the added line appears.
  EXPECT_LT(std::chrono::steady_clock::now() - delivered, std::chrono::seconds(2));
  ASSERT_EQ(Run({"message", "delete", "2"}).exitCode, 0);
  const ProcessResult result = query.Wait();
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "0\t1\t+4930111\tOlder\nready\nadded\t0\t2\nremoved\t0\t2\n");
}

struct QueryCase {
  const char* name;
  std::vector<std::string> words;
  int exitCode;
  std::string out;
};

class QueryRowsTest : public MessageQueryCommandTest, public ::testing::WithParamInterface<QueryCase> {};

// Messages 1 (Ann, "Lunch") and 2 (Bob, "Call me") in the SMS Inbox, 3
// (Ann, "Sent one") in its Sent Items, 4 in the Work Inbox.
TEST_P(QueryRowsTest, TheRowsOfAQueryAsItsWordsAskForThem) {
  // The third SMS from Ann goes into the Inbox and is moved to Sent Items at the end of this
  // setup, which is what the SentItemsAfterTheInbox case relies on.
  Sms("Ann", "Lunch", "1");
  Sms("Bob", "Call me", "2");
  Sms("Ann", "Sent one", "3");
  ASSERT_EQ(Run({"mail", "deliver", "Work", "--from", "carol@example.org", "--subject", "Report", "--text", "x"}).out,
            "4\n");
  ASSERT_EQ(Run({"message", "move", "3", "Sent Items"}).exitCode, 0);
  // The case's words follow message query. Both the exit status and the whole output are compared,
  // so an error case must print nothing to standard output.
  std::vector<std::string> words = {"message", "query"};
  words.insert(words.end(), GetParam().words.begin(), GetParam().words.end());
  const ProcessResult result = Run(words);
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  EXPECT_EQ(result.out, GetParam().out);
}

// Store names match in any case. Several --where terms must all match unless --or is given, and
// --sent adds Sent Items rows after the Inbox rows. An unknown store exits 1, while an unknown
// operator, no store, --desc without --sort, or a time that cannot be read are usage errors.
INSTANTIATE_TEST_SUITE_P(
    Queries, QueryRowsTest,
    ::testing::Values(
        QueryCase{"Everything", {"SMS"}, 0, "0\t1\tAnn\tLunch\n1\t2\tBob\tCall me\nready\n"},
        QueryCase{"StoreInAnotherCase", {"work"}, 0, "0\t4\tcarol@example.org\tReport\nready\n"},
        QueryCase{"Where", {"SMS", "--where", "Sender", "=", "Bob"}, 0, "0\t2\tBob\tCall me\nready\n"},
        QueryCase{
            "AndNeedsBoth", {"SMS", "--where", "Sender", "=", "Bob", "--where", "Subject", "=", "Lunch"}, 0, "ready\n"},
        QueryCase{"OrTakesEither",
                  {"SMS", "--where", "Sender", "=", "Bob", "--where", "Subject", "=", "Lunch", "--or"},
                  0,
                  "0\t1\tAnn\tLunch\n1\t2\tBob\tCall me\nready\n"},
        QueryCase{"SentItemsAfterTheInbox",
                  {"SMS", "--sent", "--where", "Sender", "=", "Ann"},
                  0,
                  "0\t1\tAnn\tLunch\n1\t3\tAnn\tSent one\nready\n"},
        QueryCase{"Sorted", {"SMS", "--sort", "Sender", "--desc"}, 0, "0\t2\tBob\tCall me\n1\t1\tAnn\tLunch\nready\n"},
        QueryCase{"UnknownStore", {"Nobody"}, 1, ""},
        QueryCase{"UnknownOperator", {"SMS", "--where", "Sender", "~", "Bob"}, 2, ""},
        QueryCase{"NoStore", {"--sent"}, 2, ""}, QueryCase{"DescWithoutSort", {"SMS", "--desc"}, 2, ""},
        QueryCase{"BadDay", {"SMS", "--where", "DeliveryTime", ">", "yesterday"}, 2, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// store add with an address and a transport makes an account, which account list prints as name,
// tab, address; Work, added through mail store, lists with an empty address. Deleting matches the
// name in any case, takes that store's messages with it and keeps the SMS message.
TEST_F(MessageQueryCommandTest, AnAddedStoreIsAnAccountUntilItIsDeleted) {
  ASSERT_EQ(Run({"store", "add", "Home", "--address", "me@home.example", "--transport", "IMAP4"}).exitCode, 0);
  EXPECT_EQ(Run({"store", "add", "Home"}).exitCode, 1) << "already there";
  EXPECT_EQ(Run({"account", "list"}).out, "Work\t\nHome\tme@home.example\n");
  Sms("+4930111", "Kept", "1");
  ASSERT_EQ(Run({"mail", "deliver", "Home", "--from", "a@example.org", "--text", "x"}).out, "2\n");
  const ProcessResult deleted = Run({"store", "delete", "HOME"});
  EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
  EXPECT_EQ(Run({"account", "list"}).out, "Work\t\n");
  EXPECT_EQ(Run({"message", "show", "2"}).exitCode, 1) << "its messages went with it";
  EXPECT_EQ(Run({"message", "show", "1"}).exitCode, 0);
  // A second delete exits with 1, since no store has that name any more.
  EXPECT_EQ(Run({"store", "delete", "Home"}).exitCode, 1);
}

}  // namespace
