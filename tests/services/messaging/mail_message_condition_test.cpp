/*
 * Checks how MailWhereCondition::IsMatch and MailSortBy::Precedes judge MailMessage objects built
 * from a MessageSetup. FakeMailMessage writes the setup into fixed slots of a complete header,
 * stores the body as a stream and binds the message to a fake store, so every comparison reads its
 * fields through the fetched message. The parameter cases pin down behaviors such as Subject
 * comparing the body on Equals, a message without receivers never matching, and a missing delivery
 * time counting as the first day.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/messaging/mail_message.h"
#include "services/messaging/mail_sort_by.h"
#include "services/messaging/mail_where_condition.h"
#include "tests/services/messaging/fake_message_store.h"

namespace {

using Velora::database::MailMessage;
using Velora::database::MailSortBy;
using Velora::database::MailWhereCondition;
using Velora::database::MatchResult;
using Op = Velora::database::Operator;
using Direction = Velora::database::SortDirection;
using boost::gregorian::date;

// One minute in FILETIME's 100-nanosecond ticks: 60 × 10,000,000 = 600,000,000.
constexpr FILETIME kMinute = 600000000ull;
// 2024-03-10 12:00 UTC.
constexpr FILETIME kMarch10Noon = 154566ull * 864000000000ull + 432000000000ull;

// The defaults give an email with subject, body, sender, size and delivery time but no recipients.
// A case writes {} to take them all, or names only the fields it changes.
struct MessageSetup {
  const char16_t* messageClass = u"IPM.Note";
  const char16_t* subject = u"Hi there";
  const char* body = "the body";
  const char16_t* address = u"Ann <+4930111>";
  // An empty value is stored as a delivery time of 0; the property is not left out.
  std::optional<FILETIME> time = kMarch10Noon;
  const char16_t* receiver = nullptr;  // null: no recipients
  LONG flags = 0;
  LONG size = 10;
};

class FakeMailMessage {
 public:
  // Slots are overwritten by position, so these indexes must match where CompleteHeader places
  // each tag; slots 0, 1 and 6 keep the header's own values.
  explicit FakeMailMessage(const MessageSetup& setup) : m_fake(new velora::testing::FakeMessage) {
    m_fake->props = velora::testing::CompleteHeader();
    m_fake->props[2] = {PR_SENDER_EMAIL_ADDRESS, std::u16string(setup.address)};
    m_fake->props[3] = {PR_SUBJECT, std::u16string(setup.subject)};
    m_fake->props[4] = {PR_MESSAGE_DELIVERY_TIME, setup.time.value_or(0)};
    m_fake->props[5] = {PR_CONTENT_LENGTH, setup.size};
    m_fake->props[7] = {PR_MESSAGE_CLASS, std::u16string(setup.messageClass)};
    m_fake->props[8] = {PR_MESSAGE_FLAGS, setup.flags};
    // The body flag is set for every built message, so comparisons that read the body always find
    // its stream.
    m_fake->props[9] = {PR_MSG_STATUS, static_cast<LONG>(MSGSTATUS_HAS_PR_BODY)};
    m_fake->streams[PR_BODY] = setup.body;
    // Only when a receiver is given is a one-row recipient table set, holding a To entry with that
    // display name.
    if (setup.receiver != nullptr) {
      m_fake->recipients =
          SRowSet{{{PR_RECIPIENT_TYPE, LONG{MAPI_TO}}, {PR_DISPLAY_NAME, std::u16string(setup.receiver)}}};
    }
    message.Bind(velora::testing::MessageSeven(), new velora::testing::FakeStore(m_fake));
  }

  MailMessage message;

 private:
  // Held alongside the store's reference so the fake message stays reachable through this wrapper.
  boost::intrusive_ptr<velora::testing::FakeMessage> m_fake;
};

// The type the variant holds picks which SetCondition overload the test calls: text, day or flag.
struct MessageCase {
  const char* label;
  const char16_t* field;
  Op::Value op;
  std::variant<const char16_t*, date, bool> value;
  MessageSetup setup;
  MatchResult expected;
};

class MessageConditionTest : public ::testing::TestWithParam<MessageCase> {};

// Exactly one get_if succeeds for a given case, so the condition is set once.
TEST_P(MessageConditionTest, TheFetchedMessageDecides) {
  const MessageCase& c = GetParam();
  MailWhereCondition condition;
  if (const auto* text = std::get_if<const char16_t*>(&c.value)) condition.SetCondition(c.field, c.op, *text);
  if (const auto* day = std::get_if<date>(&c.value)) condition.SetCondition(c.field, c.op, *day);
  if (const auto* flag = std::get_if<bool>(&c.value)) condition.SetCondition(c.field, c.op, *flag);
  FakeMailMessage fake(c.setup);
  EXPECT_EQ(condition.IsMatch(fake.message), c.expected);
}

// Subject uses Like on the subject of mail but Equals on the body, so the default body matches
// Equals the body, while an SMS under UnLike Hi gives NoMatch. The sender matches both its bare
// number and the whole stored text. Without a receiver, even DoesNotEqual gives NoMatch. Delivery
// times are compared by day, and a stored 0 equals 1 January 1601, the FILETIME epoch. A flag
// compared on Size never matches.
INSTANTIATE_TEST_SUITE_P(
    Messages, MessageConditionTest,
    ::testing::Values(
        MessageCase{"SubjectLikeSearchesTheSubjectOfMail", u"Subject", Op::Like, u"Hi", {}, MatchResult::Match},
        MessageCase{"SubjectLikeIgnoresTheBody", u"Subject", Op::Like, u"body", {}, MatchResult::NoMatch},
        MessageCase{"SubjectUnLikeOfAnSms",
                    u"Subject",
                    Op::UnLike,
                    u"Hi",
                    MessageSetup{.messageClass = u"IPM.SMStext"},
                    MatchResult::NoMatch},
        MessageCase{"SubjectEqualsComparesTheBody", u"Subject", Op::Equals, u"the body", {}, MatchResult::Match},
        MessageCase{"SenderAddressRaw", u"SenderAddress", Op::Equals, u"+4930111", {}, MatchResult::Match},
        MessageCase{"SenderAddressWhole", u"SenderAddress", Op::Equals, u"Ann <+4930111>", {}, MatchResult::Match},
        MessageCase{"SenderAddressOther", u"SenderAddress", Op::Equals, u"+1", {}, MatchResult::NoMatch},
        MessageCase{
            "ReceiverEquals", u"Receiver", Op::Equals, u"Bob", MessageSetup{.receiver = u"Bob"}, MatchResult::Match},
        MessageCase{"ReceiverOperator",
                    u"Receiver",
                    Op::DoesNotEqual,
                    u"Bob",
                    MessageSetup{.receiver = u"Bob"},
                    MatchResult::NoMatch},
        MessageCase{"NoReceiverNeverMatches", u"Receiver", Op::Equals, u"", {}, MatchResult::NoMatch},
        MessageCase{"NoReceiverNotEvenUnequal", u"Receiver", Op::DoesNotEqual, u"Bob", {}, MatchResult::NoMatch},
        MessageCase{"DeliveredThatDay", u"DeliveryTime", Op::Equals, date(2024, 3, 10), {}, MatchResult::Match},
        MessageCase{"DeliveredBefore", u"DeliveryTime", Op::LT, date(2024, 3, 10), {}, MatchResult::NoMatch},
        MessageCase{"NoTimeIsTheFirstDay",
                    u"DeliveryTime",
                    Op::Equals,
                    date(1601, 1, 1),
                    MessageSetup{.time = std::nullopt},
                    MatchResult::Match},
        MessageCase{"Unread", u"UnRead", Op::Equals, true, {}, MatchResult::Match},
        MessageCase{
            "ReadIsNotUnread", u"UnRead", Op::Equals, true, MessageSetup{.flags = MSGFLAG_READ}, MatchResult::NoMatch},
        MessageCase{"ReadStateOfAnotherField",
                    u"Size",
                    Op::Equals,
                    false,
                    MessageSetup{.flags = MSGFLAG_READ},
                    MatchResult::NoMatch}),
    [](const auto& info) { return std::string(info.param.label); });

// precedes is the expected answer to whether a goes before b.
struct OrderCase {
  const char* label;
  const char16_t* field;
  Direction::Value direction;
  MessageSetup a;
  MessageSetup b;
  bool precedes;
};

class PrecedesTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(PrecedesTest, ANewMessageIsPlacedByTheOrdering) {
  MailSortBy order;
  // SORTBY sets field and direction; Precedes is asked of a clone, so the copy must carry both.
  order.SORTBY(GetParam().field, GetParam().direction);
  FakeMailMessage a(GetParam().a);
  FakeMailMessage b(GetParam().b);
  EXPECT_EQ(order.Clone()->Precedes(a.message, b.message), GetParam().precedes);
}

// Both messages keep the default sender, so the sender address cases differ only in delivery time.
// Subject orders by body, so body a precedes body b even though the subjects are B and A. A
// message without a time goes after one with a time, and equal sizes do not precede, so the size
// comparison is strict.
INSTANTIATE_TEST_SUITE_P(Orders, PrecedesTest,
                         ::testing::Values(OrderCase{"SenderAddressPutsNewFirst",
                                                     u"SenderAddress",
                                                     Direction::Ascending,
                                                     MessageSetup{.time = 2},
                                                     MessageSetup{.time = 1},
                                                     true},
                                           OrderCase{"SenderAddressDescendingPutsNewLast",
                                                     u"SenderAddress",
                                                     Direction::Descending,
                                                     MessageSetup{.time = 1},
                                                     MessageSetup{.time = 2},
                                                     false},
                                           OrderCase{"UnknownFieldPutsNewFirst",
                                                     u"Colour",
                                                     Direction::Ascending,
                                                     MessageSetup{.time = 2},
                                                     MessageSetup{.time = 1},
                                                     true},
                                           OrderCase{"SubjectOrdersByTheBody",
                                                     u"subject",
                                                     Direction::Ascending,
                                                     MessageSetup{.subject = u"B", .body = "a"},
                                                     MessageSetup{.subject = u"A", .body = "b"},
                                                     true},
                                           OrderCase{"EarlierFirst",
                                                     u"DeliveryTime",
                                                     Direction::Ascending,
                                                     MessageSetup{.time = kMarch10Noon},
                                                     MessageSetup{.time = kMarch10Noon + kMinute},
                                                     true},
                                           OrderCase{"LaterFirstDescending",
                                                     u"DeliveryTime",
                                                     Direction::Descending,
                                                     MessageSetup{.time = kMarch10Noon},
                                                     MessageSetup{.time = kMarch10Noon + kMinute},
                                                     false},
                                           OrderCase{"ATimeBeforeNone",
                                                     u"DeliveryTime",
                                                     Direction::Ascending,
                                                     MessageSetup{.time = kMarch10Noon},
                                                     MessageSetup{.time = std::nullopt},
                                                     true},
                                           OrderCase{"NoneAfterATime",
                                                     u"DeliveryTime",
                                                     Direction::Ascending,
                                                     MessageSetup{.time = std::nullopt},
                                                     MessageSetup{.time = kMarch10Noon},
                                                     false},
                                           OrderCase{"SmallerFirst",
                                                     u"Size",
                                                     Direction::Ascending,
                                                     MessageSetup{.size = 5},
                                                     MessageSetup{.size = 6},
                                                     true},
                                           OrderCase{"EqualSizeNotBefore",
                                                     u"Size",
                                                     Direction::Ascending,
                                                     MessageSetup{.size = 5},
                                                     MessageSetup{.size = 5},
                                                     false}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
