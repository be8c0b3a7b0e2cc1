/*
 * Tests the messages seed parser and the init command that loads the sample seed. The parser takes
 * the whole text and a pointer to an error string. On failure it returns a result that tests false
 * and fills that string. The success case checks stores, message fields and how escapes in a value
 * are undone, while the parametrized cases pin the exact error text for each kind of bad input.
 * The last test runs init on a device root that does not exist yet and counts what message list
 * prints.
 */
#include "tools/velora-device/messages_seed.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::device::ParseMessagesSeed;

TEST(MessagesSeed, ReadsStoresMessagesAndEscapedBodies) {
  // Covers a comment line, a CRLF line end, a blank line between blocks, and a mime value in which
  // backslash-r, backslash-n, a doubled backslash and backslash-t become carriage return, line
  // feed, one backslash and a tab.
  const std::string text =
      "# sample\r\n"
      "[store]\nname\tSMS\n"
      "[store]\nname\tWork\naddress\tme@work.example\n\n"
      "[message]\nstore\tWork\nfolder\tSent Items\nclass\tIPM.Note\nto\tann@x.org\n"
      "time\t2026-12-10T08:30:05Z\nread\ttrue\nmime\tTo: a\\r\\n\\r\\nC:\\\\ and\\ta tab\n";
  std::string error;
  const auto seed = ParseMessagesSeed(text, &error);
  ASSERT_TRUE(seed) << error;
  ASSERT_EQ(seed->stores.size(), 2u);
  // Stores keep the order of their blocks, so index 1 is Work.
  EXPECT_EQ(seed->stores[1].address, u"me@work.example");
  ASSERT_EQ(seed->messages.size(), 1u);
  const auto& message = seed->messages[0];
  EXPECT_EQ(message.store, u"Work");
  EXPECT_EQ(message.folder, mapi::Folder::SentItems);
  EXPECT_EQ(message.message.recipients.size(), 1u);
  const std::string mime(message.message.streams.at(PR_CE_MIME_TEXT).begin(),
                         message.message.streams.at(PR_CE_MIME_TEXT).end());
  EXPECT_EQ(mime, "To: a\r\n\r\nC:\\ and\ta tab");
}

struct BadSeed {
  const char* label;
  std::string text;
  std::string message;
};

class BadMessagesSeedTest : public ::testing::TestWithParam<BadSeed> {};

TEST_P(BadMessagesSeedTest, SaysWhereItIsWrong) {
  std::string error;
  EXPECT_FALSE(ParseMessagesSeed(GetParam().text, &error));
  EXPECT_EQ(error, GetParam().message);
}

// Line errors give the line number in the text; block errors give the line of the block's bracket
// line. A field error names the field, as the colour case shows, and is reported even when the
// block has no store line. Backslash-x and a backslash at the end of a value are both rejected.
INSTANTIATE_TEST_SUITE_P(
    Seeds, BadMessagesSeedTest,
    ::testing::Values(
        BadSeed{"FieldBeforeABlock", "name\tSMS\n", "line 1: expected [store], [message] or FIELD<TAB>VALUE"},
        BadSeed{"UnknownBlock", "[contact]\n", "line 1: expected [store], [message] or FIELD<TAB>VALUE"},
        BadSeed{"NoTab", "[store]\nname SMS\n", "line 2: expected [store], [message] or FIELD<TAB>VALUE"},
        BadSeed{"StoreWithoutName", "[store]\naddress\ta@b\n", "the store of line 1 names no store"},
        BadSeed{"MessageWithoutStore", "[message]\nsubject\tx\n", "the message of line 1 names no store"},
        BadSeed{"UnknownField", "[message]\nstore\tSMS\ncolour\tred\n", "the message of line 1: wrong colour"},
        BadSeed{"UnknownFolder", "[message]\nfolder\tTrash\n", "the message of line 1: wrong folder"},
        BadSeed{"BadTime", "[message]\ntime\t2026-12-10 08:30\n", "the message of line 1: wrong time"},
        BadSeed{"BadRead", "[message]\nread\tyes\n", "the message of line 1: wrong read"},
        BadSeed{"BadEscape", "[message]\ntext\tC:\\x\n", "the message of line 1: wrong text"},
        BadSeed{"EscapeAtTheEnd", "[message]\ntext\tend\\\n", "the message of line 1: wrong text"}),
    [](const auto& info) { return std::string(info.param.label); });

using InitMessagesTest = velora::testing::DeviceTest;

// init on a root not made yet must load the sample: twelve listed messages, one of them unread, at
// least one in the SMS Sent Items, and the SMS and ActiveSync stores in that order.
TEST_F(InitMessagesTest, InitImportsTheSamplesStoresAndMessages) {
  const std::string fresh = (device_.path() / "fresh").string();
  const auto tool = velora::testing::ProgramPath("velora-device");
  ASSERT_EQ(velora::testing::RunProgram({tool, "--device", fresh, "init"}).exitCode, 0);
  const auto listed = velora::testing::RunProgram({tool, "--device", fresh, "message", "list"});
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  size_t lines = 0, unread = 0, sent = 0;
  for (size_t at = 0; (at = listed.out.find('\n', at)) != std::string::npos; ++at) ++lines;
  for (size_t at = 0; (at = listed.out.find("\tunread\n", at)) != std::string::npos; ++at) ++unread;
  for (size_t at = 0; (at = listed.out.find("\tSMS\tSent Items\t", at)) != std::string::npos; ++at) ++sent;
  EXPECT_EQ(lines, 12u);
  EXPECT_EQ(unread, 1u);
  EXPECT_GT(sent, 0u);
  EXPECT_EQ(velora::testing::RunProgram({tool, "--device", fresh, "mail", "store", "list"}).out, "SMS\nActiveSync\n");
}

}  // namespace
