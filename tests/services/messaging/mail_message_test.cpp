/*
 * Tests MailMessage against a fake store whose property list, recipient table and streams each
 * test sets directly, so each case changes one input and checks one getter. BoundMessage binds a
 * message to that fake. The parameterized suites cover how the class string picks the message
 * kind, which missing header properties make FetchDataFromStore fail, how the receiver and body
 * are chosen, kilobyte rounding, raw address extraction and when SetUnread writes back. A failed
 * fetch is not remembered: the next call reads the store again.
 */
#include "services/messaging/mail_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "tests/services/messaging/fake_message_store.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::database::MailMessage;
using Velora::database::MessageType;
using velora::testing::CompleteHeader;
using velora::testing::FakeMessage;
using velora::testing::FakeStore;

// A message bound to a fake store that answers with `props`.
struct BoundMessage {
  // The fake is shared through an intrusive pointer with the store the message is bound to, so Set
  // and direct changes to fake made after construction are seen by later reads of the message.
  explicit BoundMessage(std::vector<SPropValue> props = CompleteHeader()) : fake(new FakeMessage) {
    fake->props = std::move(props);
    message.Bind(velora::testing::MessageSeven(), new FakeStore(fake));
  }
  // Replaces every property whose tag equals tag; if none matches, nothing is added, so a test can
  // only change a property the list already holds.
  void Set(ULONG tag, SPropValue value) {
    for (SPropValue& prop : fake->props) {
      if (prop.ulPropTag == tag) prop = std::move(value);
    }
  }

  boost::intrusive_ptr<FakeMessage> fake;
  MailMessage message;
};

struct ClassCase {
  const char16_t* messageClass;
  MessageType type;
};

class MessageClassTest : public ::testing::TestWithParam<ClassCase> {};

TEST_P(MessageClassTest, TheClassDecidesTheKindAsWritten) {
  BoundMessage bound;
  bound.Set(PR_MESSAGE_CLASS, {PR_MESSAGE_CLASS, std::u16string(GetParam().messageClass)});
  EXPECT_EQ(bound.message.GetMessageType(), GetParam().type);
}

// Matching is exact and case-sensitive: "IPM.note" is Other while "IPM.Note" is Email. Of the two
// extended SMS classes only "IPM.SMStext.SIM" counts as SMS, and an empty class is Other.
INSTANTIATE_TEST_SUITE_P(
    Classes, MessageClassTest,
    ::testing::Values(ClassCase{u"IPM.SMStext", MessageType::SMS}, ClassCase{u"IPM.SMStext.SIM", MessageType::SMS},
                      ClassCase{u"IPM.MMS", MessageType::MMS}, ClassCase{u"IPM.Note", MessageType::Email},
                      ClassCase{u"IPM.note", MessageType::Other}, ClassCase{u"IPM.SMStext.Other", MessageType::Other},
                      ClassCase{u"", MessageType::Other}));

class MissingPropertyTest : public ::testing::TestWithParam<int> {};

// Entry identifier, sender address, delivery time, content length and class
// are needed; the other five may be missing and keep what the message held.
TEST_P(MissingPropertyTest, OnlyTheNeededPositionsFailTheFetch) {
  const int position = GetParam();
  auto props = CompleteHeader();
  const ULONG tag = props[position].ulPropTag;
  // The error entry's tag carries the PT_ERROR type, which is why the retry below finds it with
  // PROP_TAG(PT_ERROR, PROP_ID(tag)).
  props[position] = SPropValue::Error(tag, MAPI_E_NOT_FOUND);
  BoundMessage bound(props);
  const bool needed = position == 0 || position == 2 || position == 4 || position == 5 || position == 7;
  // For an optional position, such as 1, the fetch returns true and the getter keeps what the
  // message held before, which for a freshly bound message is empty, as the sender name and
  // subject checks show.
  EXPECT_EQ(bound.message.FetchDataFromStore(false), !needed);
  if (tag == PR_SENDER_NAME) {
    EXPECT_EQ(bound.message.GetSender(), u"");
  }
  if (tag == PR_SUBJECT) {
    EXPECT_EQ(bound.message.GetSubject(), u"");
  }
  // A failed fetch is tried again.
  bound.Set(PROP_TAG(PT_ERROR, PROP_ID(tag)), CompleteHeader()[position]);
  EXPECT_TRUE(bound.message.FetchDataFromStore(false));
}

INSTANTIATE_TEST_SUITE_P(Positions, MissingPropertyTest, ::testing::Range(0, 10));

TEST(MailMessageTest, AValueOfATagNotAskedForIsIgnored) {
  auto props = CompleteHeader();
  // The appended tag is not among those the fetch asks for, so the subject still comes from the
  // complete header's own subject, "Hi".
  props.push_back({0x0E1D001F, std::u16string(u"normalized subject")});
  BoundMessage bound(props);
  EXPECT_TRUE(bound.message.FetchDataFromStore(false));
  EXPECT_EQ(bound.message.GetSubject(), u"Hi");
}

struct RecipientsCase {
  const char* label;
  std::optional<SRowSet> rows;
  bool fetched;
  const char16_t* receiver;
};

class ReceiverTest : public ::testing::TestWithParam<RecipientsCase> {};

// The receiver is the display name of the last MAPI_TO row. With Ann then Bob it is Bob. A
// trailing CC row is skipped, so Ann stays. A table with no To rows, or no table at all, gives an
// empty receiver while the fetch still succeeds.
TEST_P(ReceiverTest, TheReceiverIsTheLastToRecipient) {
  BoundMessage bound;
  bound.fake->recipients = GetParam().rows;
  EXPECT_EQ(bound.message.FetchDataFromStore(false), GetParam().fetched);
  EXPECT_EQ(bound.message.GetReceiver(), GetParam().receiver);
}

SRow Recipient(ULONG type, const char16_t* name) {
  return {{PR_RECIPIENT_TYPE, static_cast<LONG>(type)}, {PR_DISPLAY_NAME, std::u16string(name)}};
}

INSTANTIATE_TEST_SUITE_P(
    Tables, ReceiverTest,
    ::testing::Values(
        RecipientsCase{"None", std::nullopt, true, u""},
        RecipientsCase{"TwoTo", SRowSet{Recipient(MAPI_TO, u"Ann"), Recipient(MAPI_TO, u"Bob")}, true, u"Bob"},
        RecipientsCase{"ToThenCc", SRowSet{Recipient(MAPI_TO, u"Ann"), Recipient(MAPI_CC, u"Cid")}, true, u"Ann"},
        RecipientsCase{"CcOnly", SRowSet{Recipient(MAPI_CC, u"Cid")}, true, u""}),
    [](const auto& info) { return std::string(info.param.label); });

struct SizeCase {
  LONG bytes;
  uint32_t kilobytes;
};

class FullSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Kilobytes are bytes divided by 1000 and rounded up: 1 byte gives 1, 1000 gives 1, 1001 gives 2,
// and 0 stays 0.
TEST_P(FullSizeTest, KilobytesOfAThousandBytesRoundUp) {
  BoundMessage bound;
  bound.Set(PR_MESSAGE_SIZE, {PR_MESSAGE_SIZE, GetParam().bytes});
  EXPECT_EQ(bound.message.GetFullSize(), GetParam().kilobytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FullSizeTest,
                         ::testing::Values(SizeCase{0, 0}, SizeCase{1, 1}, SizeCase{1000, 1}, SizeCase{1001, 2}));

struct RawAddressCase {
  const char16_t* text;
  const char16_t* raw;
};

class RawAddressTest : public ::testing::TestWithParam<RawAddressCase> {};

TEST_P(RawAddressTest, TheLastBracketedPartOrTheWholeText) {
  EXPECT_EQ(MailMessage::GetRawAddress(GetParam().text), GetParam().raw);
}

INSTANTIATE_TEST_SUITE_P(Texts, RawAddressTest,
                         ::testing::Values(RawAddressCase{u"Ann <+4930111>", u"+4930111"},
                                           RawAddressCase{u"+4930111", u"+4930111"},
                                           RawAddressCase{u"<a> and <b@c.org>", u"b@c.org"},
                                           RawAddressCase{u"a> then <b", u"a> then <b"}, RawAddressCase{u"<>", u""},
                                           RawAddressCase{u"", u""}));

TEST(MailMessageTest, ASenderAddressQuoteComesWithABackslash) {
  BoundMessage bound;
  bound.Set(PR_SENDER_EMAIL_ADDRESS, {PR_SENDER_EMAIL_ADDRESS, std::u16string(u"\"Ann\" <ann@x.org>")});
  // Each double quote in the stored address gets a backslash in front of it in the result; the
  // angle brackets and the address inside are left as they are.
  EXPECT_EQ(bound.message.GetSenderAddress(), u"\\\"Ann\\\" <ann@x.org>");
}

struct UnreadCase {
  const char* label;
  LONG stored;
  bool unread;
  std::optional<LONG> written;
};

class SetUnreadTest : public ::testing::TestWithParam<UnreadCase> {};

TEST_P(SetUnreadTest, TheFlagIsWrittenOnlyWhenItChanges) {
  BoundMessage bound;
  bound.Set(PR_MESSAGE_FLAGS, {PR_MESSAGE_FLAGS, GetParam().stored});
  ASSERT_TRUE(bound.message.FetchDataFromStore(false));
  bound.message.SetUnread(GetParam().unread);
  // A nullopt written value means the requested state equals the stored one, so the store must
  // receive no write at all.
  if (!GetParam().written) {
    EXPECT_TRUE(bound.fake->written.empty());
    return;
  }
  ASSERT_EQ(bound.fake->written.size(), 1u);
  ASSERT_EQ(bound.fake->written[0].size(), 1u);
  // The single write carries the stored flags with only the read bit changed: 0x21 with unread
  // requested becomes 0x20, and 0x20 with read requested becomes 0x21.
  EXPECT_EQ(std::get<LONG>(bound.fake->written[0][0].value), *GetParam().written);
  // Seen only after the store's change makes the message read again.
  EXPECT_EQ(bound.message.GetUnread(), (GetParam().stored & MSGFLAG_READ) == 0);
}

INSTANTIATE_TEST_SUITE_P(Flags, SetUnreadTest,
                         ::testing::Values(UnreadCase{"ReadToUnread", 0x21, true, 0x20},
                                           UnreadCase{"UnreadToRead", 0x20, false, 0x21},
                                           UnreadCase{"AlreadyUnread", 0x20, true, std::nullopt},
                                           UnreadCase{"AlreadyRead", 0x01, false, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.label); });

// flagReads staying 0 shows that SetUnread does not fetch on its own to learn the current flags
// before deciding whether to write.
TEST(MailMessageTest, SetUnreadBeforeAnyFetchDoesNothing) {
  BoundMessage bound;
  bound.message.SetUnread(false);
  EXPECT_EQ(bound.fake->flagReads, 0);
  EXPECT_TRUE(bound.fake->written.empty());
}

struct BodyCase {
  const char* label;
  ULONG status;
  ULONG tag;
  std::string bytes;
  const char16_t* body;
  const char16_t* receiver;
};

class BodyTest : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyTest, TheFirstRoadTheStatusNamesGivesTheText) {
  BoundMessage bound;
  bound.Set(PR_MSG_STATUS, {PR_MSG_STATUS, static_cast<LONG>(GetParam().status)});
  bound.fake->recipients = SRowSet{Recipient(MAPI_TO, u"Own")};
  // Only the stream under the case's tag exists. A road that the status names but whose stream is
  // missing yields an empty body with no fallback to another road, as NoStreamOfTheRoad shows.
  bound.fake->streams[GetParam().tag] = GetParam().bytes;
  EXPECT_EQ(bound.message.GetBody(), GetParam().body);
  EXPECT_EQ(bound.message.GetReceiver(), GetParam().receiver);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, BodyTest,
    ::testing::Values(
        BodyCase{"Mime",
                 MSGSTATUS_HAS_PR_CE_MIME_TEXT | MSGSTATUS_HAS_PR_BODY,
                 PR_CE_MIME_TEXT,
                 "To: bob@x.org\r\nContent-Type: text/plain\r\n\r\nHello Bob",
                 u"Hello Bob",
                 u"bob@x.org"},
        BodyCase{"Plain", MSGSTATUS_HAS_PR_BODY, PR_BODY, std::string("caf\xC3\xA9\0tail", 10), u"caf\u00e9", u"Own"},
        BodyCase{"Html", MSGSTATUS_HAS_PR_BODY_HTML, PR_BODY_HTML, "<p>Hi &amp; bye</p>", u"Hi & bye", u"Own"},
        BodyCase{"NoStreamOfTheRoad", MSGSTATUS_HAS_PR_CE_MIME_TEXT, PR_BODY, "unread", u"", u"Own"},
        BodyCase{"NoRoad", 0, PR_BODY, "unread", u"", u"Own"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
