/*
 * Tests MailWhereCondition, which checks comparisons on a mail row and answers Match, NoMatch, or
 * NeedsMessage when the row alone cannot decide. A MailRow is the header columns plus whether the
 * message is in the inbox and the device's own number. Row builds header rows from CompleteHeader
 * with a few columns replaced. Condition chains single comparisons under one join operator. The
 * cases check each field's rules on rows, and that the columns a condition reports as read are
 * enough to decide. They also cover left-to-right evaluation and short-circuiting of joins, type
 * errors raised only at evaluation on both the row and message paths, and that Join and Clone keep
 * their own state.
 */
#include "services/messaging/mail_where_condition.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/base/exception.h"
#include "services/messaging/mail_message.h"
#include "tests/services/messaging/fake_message_store.h"

namespace {

using Velora::database::MailMessage;
using Velora::database::MailRow;
using Velora::database::MailWhereCondition;
using Velora::database::MatchResult;
using Op = Velora::database::Operator;
using Join = Velora::database::BooleanOperator;
using boost::gregorian::date;

// FILETIME counts 100-nanosecond ticks, so a day is 86,400 s × 10,000,000 = 864,000,000,000 ticks.
// kMarch10 is a whole number of days, so it falls exactly on a midnight.
constexpr FILETIME kDay = 864000000000ull;
// 2024-03-10 00:00 UTC.
constexpr FILETIME kMarch10 = 154566ull * kDay;

// A row of the ten columns; a missing value is the store's error value.
std::vector<SPropValue> Row(const char16_t* sender, const char16_t* address, const char16_t* subject,
                            std::optional<FILETIME> time, std::optional<LONG> flags) {
  // Only column 1 (sender name), 2 (sender address), 3 (subject), 4 (delivery time) and 8 (flags)
  // are replaced; every other column keeps what CompleteHeader put there.
  std::vector<SPropValue> row = velora::testing::CompleteHeader();
  const auto text = [](ULONG tag, const char16_t* value) {
    // A null text becomes a MAPI_E_NOT_FOUND error value; SubjectMissingIsEmpty shows a missing
    // subject then compares as an empty string.
    return value ? SPropValue(tag, std::u16string(value)) : SPropValue::Error(tag, MAPI_E_NOT_FOUND);
  };
  row[1] = text(PR_SENDER_NAME, sender);
  row[2] = text(PR_SENDER_EMAIL_ADDRESS, address);
  row[3] = text(PR_SUBJECT, subject);
  // A missing time or flags value is an error value with code 0. DeliveryTimeMissing and
  // UnreadFlagsMissing show that a comparison on it gives NoMatch, even with LT or DoesNotEqual.
  row[4] = time ? SPropValue(PR_MESSAGE_DELIVERY_TIME, *time) : SPropValue::Error(PR_MESSAGE_DELIVERY_TIME, 0);
  row[8] = flags ? SPropValue(PR_MESSAGE_FLAGS, *flags) : SPropValue::Error(PR_MESSAGE_FLAGS, 0);
  return row;
}

// One comparison, or two joined ("Sender" Equals "x" Or "Subject" Like "y").
struct Comparison {
  const char16_t* field;
  Op::Value op;
  // The alternative held picks which SetCondition overload Condition calls: text, a calendar day,
  // or a read-state flag.
  std::variant<const char16_t*, date, bool> value;
};

// The first comparison is set on the result itself; each later one is built in a fresh condition
// and joined with the same operator, so {a, b, c} evaluates as ((a J b) J c). An empty list sets
// nothing, and NoCondition shows such a condition matches any row.
MailWhereCondition Condition(const std::vector<Comparison>& comparisons, Join::Value join = Join::Or) {
  MailWhereCondition condition;
  for (size_t i = 0; i < comparisons.size(); ++i) {
    MailWhereCondition one;
    // For i == 0 the comparison goes straight into the result, so there is nothing to join on that
    // pass.
    MailWhereCondition& target = i == 0 ? condition : one;
    const Comparison& c = comparisons[i];
    if (const auto* text = std::get_if<const char16_t*>(&c.value)) target.SetCondition(c.field, c.op, *text);
    if (const auto* day = std::get_if<date>(&c.value)) target.SetCondition(c.field, c.op, *day);
    if (const auto* flag = std::get_if<bool>(&c.value)) target.SetCondition(c.field, c.op, *flag);
    // `one` is destroyed at the end of each pass. The join keeps what `one` held at this point, as
    // AJoinedConditionChangedLaterDoesNotChangeTheJoin checks.
    if (i > 0) condition.Join(join, &one);
  }
  return condition;
}

// inInbox and ownNumber are the parts of MailRow that Receiver comparisons decide from; expected
// is the three-way answer IsMatch must give.
struct RowCase {
  const char* label;
  std::vector<Comparison> comparisons;
  std::vector<SPropValue> row;
  bool inInbox;
  const char16_t* ownNumber;
  MatchResult expected;
};

class RowConditionTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowConditionTest, TheRowDecidesOrAsksForTheMessage) {
  const RowCase& c = GetParam();
  // Each case is evaluated against the full row first; the next test repeats it with unread
  // columns blanked.
  const MailRow row{c.row, c.inInbox, c.ownNumber};
  EXPECT_EQ(Condition(c.comparisons).IsMatch(row), c.expected);
}

// The store fills only the row values a condition says it reads; the others
// are placeholders that hold nothing.
TEST_P(RowConditionTest, TheValuesItSaysItReadsAreEnoughToDecide) {
  const RowCase& c = GetParam();
  const MailWhereCondition condition = Condition(c.comparisons);
  // ColumnsRead is indexed like the row and is true for each column the condition reads.
  const auto read = condition.ColumnsRead();
  std::vector<SPropValue> placeholders = c.row;
  // Column 0 is kept. Every other column not reported as read becomes a PR_NULL error value, so a
  // condition that secretly read such a column would see different data and could answer
  // differently.
  for (size_t i = 1; i < placeholders.size(); ++i) {
    if (!read[i]) placeholders[i] = SPropValue::Error(PR_NULL, MAPI_E_NOT_FOUND);
  }
  EXPECT_EQ(condition.IsMatch(MailRow{placeholders, c.inInbox, c.ownNumber}), c.expected);
}

// kRow has the sender's number inside angle brackets in its address, delivery at kMarch10
// midnight, and flags 0, so the read bit is clear and the message counts as unread.
const auto kRow = Row(u"Ann", u"Ann <+4930111>", u"Hi there", kMarch10, 0);

// Field names ignore case, but Subject Like is a case-sensitive substring test and Sender Like
// never holds. SenderAddress compares the bracketed part, and the quoted case uses escaped quotes.
// For an inbox row, Receiver Equals own number and DoesNotEqual another number match from the row.
// Any other Receiver case answers NeedsMessage. DeliveryTime compares against the day's midnight,
// so one tick earlier fails. UnRead holds while the low flag bit is clear. Or returns on its first
// Match before reaching a Size text comparison that would throw. NeedsMessage is returned before
// the second comparison is tried.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowConditionTest,
    ::testing::Values(
        RowCase{"NoCondition", {}, kRow, true, u"", MatchResult::Match},
        RowCase{"SubjectLikeIsCaseSensitive", {{u"subject", Op::Like, u"Hi"}}, kRow, true, u"", MatchResult::Match},
        RowCase{"SubjectLikeOtherCase", {{u"Subject", Op::Like, u"hi"}}, kRow, true, u"", MatchResult::NoMatch},
        RowCase{"SubjectUnLike", {{u"Subject", Op::UnLike, u"hi"}}, kRow, true, u"", MatchResult::Match},
        RowCase{"SubjectMissingIsEmpty",
                {{u"Subject", Op::Equals, u""}},
                Row(u"A", u"B", nullptr, 0, 0),
                true,
                u"",
                MatchResult::Match},
        RowCase{"SenderEqualsCaseMatters", {{u"Sender", Op::Equals, u"ann"}}, kRow, true, u"", MatchResult::NoMatch},
        RowCase{"SenderLessThan", {{u"Sender", Op::LT, u"B"}}, kRow, true, u"", MatchResult::Match},
        RowCase{"SenderLikeNeverHolds", {{u"Sender", Op::Like, u"Ann"}}, kRow, true, u"", MatchResult::NoMatch},
        RowCase{"SenderAddressInBrackets",
                {{u"SenderAddress", Op::Equals, u"+4930111"}},
                kRow,
                true,
                u"",
                MatchResult::Match},
        RowCase{"SenderAddressQuoted",
                {{u"SenderAddress", Op::Equals, u"\\\"A\\\" <a@b>"}},
                Row(u"A", u"\"A\" <a@b>", u"", 0, 0),
                true,
                u"",
                MatchResult::Match},
        RowCase{"ReceiverOwnNumberInInbox",
                {{u"Receiver", Op::Equals, u"+4930999"}},
                kRow,
                true,
                u"+4930999",
                MatchResult::Match},
        RowCase{"ReceiverInSentItems",
                {{u"Receiver", Op::Equals, u"+4930999"}},
                kRow,
                false,
                u"+4930999",
                MatchResult::NeedsMessage},
        RowCase{"ReceiverOtherNumber",
                {{u"Receiver", Op::Equals, u"+1"}},
                kRow,
                true,
                u"+4930999",
                MatchResult::NeedsMessage},
        RowCase{
            "ReceiverWithoutOwnNumber", {{u"Receiver", Op::Equals, u""}}, kRow, true, u"", MatchResult::NeedsMessage},
        RowCase{"ReceiverOperatorHonoured",
                {{u"Receiver", Op::DoesNotEqual, u"+4930999"}},
                kRow,
                true,
                u"+4930999",
                MatchResult::NeedsMessage},
        RowCase{"ReceiverNotOwnNumber",
                {{u"Receiver", Op::DoesNotEqual, u"+1"}},
                kRow,
                true,
                u"+4930999",
                MatchResult::Match},
        RowCase{"DeliveredOnTheDayFromMidnight",
                {{u"DeliveryTime", Op::GTE, date(2024, 3, 10)}},
                kRow,
                true,
                u"",
                MatchResult::Match},
        RowCase{"DeliveredTheDayBefore",
                {{u"DeliveryTime", Op::GTE, date(2024, 3, 10)}},
                Row(u"A", u"B", u"C", kMarch10 - 1, 0),
                true,
                u"",
                MatchResult::NoMatch},
        RowCase{"DeliveryTimeMissing",
                {{u"DeliveryTime", Op::LT, date(2030, 1, 1)}},
                Row(u"A", u"B", u"C", std::nullopt, 0),
                true,
                u"",
                MatchResult::NoMatch},
        RowCase{"UnreadWithoutReadBit",
                {{u"UnRead", Op::Equals, true}},
                Row(u"A", u"B", u"C", 0, 0x20),
                true,
                u"",
                MatchResult::Match},
        RowCase{"UnreadWithReadBit",
                {{u"UnRead", Op::Equals, true}},
                Row(u"A", u"B", u"C", 0, 0x21),
                true,
                u"",
                MatchResult::NoMatch},
        RowCase{"UnreadFlagsMissing",
                {{u"UnRead", Op::DoesNotEqual, true}},
                Row(u"A", u"B", u"C", 0, std::nullopt),
                true,
                u"",
                MatchResult::NoMatch},
        RowCase{"ReadStateOfAnotherField", {{u"Sender", Op::Equals, true}}, kRow, true, u"", MatchResult::NoMatch},
        RowCase{"OrStopsAtTheFirstMatch",
                {{u"Sender", Op::Equals, u"Ann"}, {u"Size", Op::Like, u"y"}},
                kRow,
                true,
                u"",
                MatchResult::Match},
        RowCase{"OrOfTheSecond",
                {{u"Sender", Op::Equals, u"x"}, {u"Subject", Op::Like, u"there"}},
                kRow,
                true,
                u"",
                MatchResult::Match},
        RowCase{"OrOfNeither",
                {{u"Sender", Op::Equals, u"x"}, {u"Subject", Op::Like, u"y"}},
                kRow,
                true,
                u"",
                MatchResult::NoMatch},
        RowCase{"NeedsMessageStopsAtTheJoin",
                {{u"Receiver", Op::Equals, u"x"}, {u"SenderAddress", Op::Equals, u"+4930111"}},
                kRow,
                false,
                u"",
                MatchResult::NeedsMessage}),
    [](const auto& info) { return std::string(info.param.label); });

// The first comparison fails, so And never evaluates the Size comparison, which throws when
// reached. In `reached` the first holds, so evaluation goes on to Size and throws.
TEST(MailConditionTest, AndStopsAtTheFirstNoMatchWithoutLookingFurther) {
  // "Size" cannot be compared with a text: reaching it would throw.
  const auto condition = Condition({{u"Sender", Op::Equals, u"x"}, {u"Size", Op::Equals, u"1"}}, Join::And);
  EXPECT_EQ(condition.IsMatch(MailRow{kRow, true, u""}), MatchResult::NoMatch);
  const auto reached = Condition({{u"Sender", Op::Equals, u"Ann"}, {u"Size", Op::Equals, u"1"}}, Join::And);
  EXPECT_THROW(reached.IsMatch(MailRow{kRow, true, u""}), Velora::Exception);
}

// first, second and third say whether each Sender comparison holds against kRow; the two joins sit
// between them.
struct ChainCase {
  const char* label;
  bool first;
  Join::Value firstJoin;
  bool second;
  Join::Value secondJoin;
  bool third;
  MatchResult expected;
};

class JoinChainTest : public ::testing::TestWithParam<ChainCase> {};

// Without precedence: c1 J1 c2 J2 c3 is (c1 J1 c2) J2 c3, whatever c1 is.
TEST_P(JoinChainTest, JoinsGoLeftToRight) {
  // "Ann" equals kRow's sender and "x" does not, so `holds` fixes each comparison's truth.
  const auto sender = [](bool holds) {
    auto condition = std::make_unique<MailWhereCondition>();
    condition->SetCondition(u"Sender", Op::Equals, holds ? u"Ann" : u"x");
    return condition;
  };
  auto condition = sender(GetParam().first);
  // The temporary from sender() is destroyed right after Join, which works because the join keeps
  // its own copy of the comparison.
  condition->Join(GetParam().firstJoin, sender(GetParam().second).get());
  condition->Join(GetParam().secondJoin, sender(GetParam().third).get());
  EXPECT_EQ(condition->IsMatch(MailRow{kRow, true, u""}), GetParam().expected);
}

// TrueOrFalseAndFalse shows there is no precedence: left to right, (true Or false) And false is
// NoMatch, whereas And binding tighter would give true Or (false And false), a Match.
// FalseAndTrueOrTrue is (false And true) Or true, a Match.
INSTANTIATE_TEST_SUITE_P(
    Chains, JoinChainTest,
    ::testing::Values(ChainCase{"FalseAndTrueOrTrue", false, Join::And, true, Join::Or, true, MatchResult::Match},
                      ChainCase{"TrueOrFalseAndFalse", true, Join::Or, false, Join::And, false, MatchResult::NoMatch},
                      ChainCase{"TrueAndTrueOrFalse", true, Join::And, true, Join::Or, false, MatchResult::Match},
                      ChainCase{"FalseOrFalseOrTrue", false, Join::Or, false, Join::Or, true, MatchResult::Match},
                      ChainCase{"TrueAndFalseAndTrue", true, Join::And, false, Join::And, true, MatchResult::NoMatch}),
    [](const auto& info) { return std::string(info.param.label); });

// message is the exception text expected. rowLine and messageLine are the GetLine values expected
// on the row path and the message path, which differ.
struct ThrowCase {
  const char* label;
  Comparison comparison;
  const char16_t* message;
  int rowLine;
  int messageLine;
};

class FieldTypeTest : public ::testing::TestWithParam<ThrowCase> {};

// Accepted when set; refused only when the query runs, at each level.
TEST_P(FieldTypeTest, AFieldOfAnotherTypeThrowsOnlyWhenEvaluated) {
  // Condition accepts the mismatched comparison without throwing; the refusal is only checked
  // below.
  const MailWhereCondition condition = Condition({GetParam().comparison});
  velora::testing::FakeMessage* fake = new velora::testing::FakeMessage;
  fake->props = velora::testing::CompleteHeader();
  MailMessage message;
  // The message is bound through a fake store whose message carries a complete header, so
  // message-level evaluation has fields to read.
  message.Bind(velora::testing::MessageSeven(), new velora::testing::FakeStore(fake));
  for (const bool rowLevel : {true, false}) {
    try {
      // The result is discarded; only whether IsMatch throws matters, and the same condition is
      // tried on the row first and then on the message.
      rowLevel ? condition.IsMatch(MailRow{kRow, true, u""}) : condition.IsMatch(message);
      ADD_FAILURE() << "no throw";
    } catch (const Velora::Exception& e) {
      EXPECT_EQ(e.GetMessage(), GetParam().message);
      EXPECT_EQ(e.GetLine(), rowLevel ? GetParam().rowLine : GetParam().messageLine);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldTypeTest,
                         ::testing::Values(ThrowCase{"SizeAsText",
                                                     {u"Size", Op::Equals, u"1"},
                                                     u"Attempted to compare a non-string field to a string",
                                                     175,
                                                     240},
                                           ThrowCase{"SenderAsDate",
                                                     {u"Sender", Op::Equals, date(2024, 1, 1)},
                                                     u"Attempted to compare a non-time field to a time",
                                                     259,
                                                     273}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(MailConditionTest, ANumberIsRefusedWhenSet) {
  MailWhereCondition condition;
  // A number is refused as soon as it is set, unlike a text or day on a field of another type,
  // which is accepted until evaluation.
  EXPECT_THROW(condition.SetCondition(u"Size", Op::Equals, int32_t{3}), Velora::Exception);
}

TEST(MailConditionTest, AnUnknownJoinOperatorThrows) {
  MailWhereCondition condition, other;
  condition.SetCondition(u"Sender", Op::Equals, u"Ann");
  // Join accepts a value other than Or and And; the error only surfaces when IsMatch walks the
  // chain.
  condition.Join(static_cast<Join::Value>(2), &other);
  EXPECT_THROW(condition.IsMatch(MailRow{kRow, true, u""}), Velora::Exception);
}

TEST(MailConditionTest, AJoinedConditionChangedLaterDoesNotChangeTheJoin) {
  MailWhereCondition condition, other;
  condition.SetCondition(u"Sender", Op::Equals, u"x");
  other.SetCondition(u"Sender", Op::Equals, u"Ann");
  condition.Join(Join::Or, &other);
  other.SetCondition(u"Sender", Op::Equals, u"nobody");
  // Changing `other` after the join does not reach `condition`: x fails, the joined copy of "Ann"
  // holds, so the Or matches.
  EXPECT_EQ(condition.IsMatch(MailRow{kRow, true, u""}), MatchResult::Match);
}

TEST(MailConditionTest, ACloneKeepsItsJoinsAndSentItemsAndStaysApart) {
  MailWhereCondition condition, other;
  condition.SetCondition(u"Sender", Op::Equals, u"x");
  other.SetCondition(u"Sender", Op::Equals, u"Ann");
  condition.Join(Join::Or, &other);
  condition.m_includeSentItems = true;
  // The copy is taken while the condition is still x Or Ann with sent items included; the original
  // is changed only afterwards.
  const auto copy = condition.Clone();
  condition.SetCondition(u"Sender", Op::Equals, u"Ann");
  condition.Join(Join::And, &other);
  EXPECT_TRUE(copy->m_includeSentItems);
  const auto row = Row(u"x", u"B", u"C", 0, 0);
  // Against a row whose sender is x, the copy still evaluates x Or Ann and matches. The changed
  // original no longer matches, so the clone shares none of the later changes.
  EXPECT_EQ(copy->IsMatch(MailRow{row, true, u""}), MatchResult::Match);
  EXPECT_EQ(condition.IsMatch(MailRow{row, true, u""}), MatchResult::NoMatch);
}

}  // namespace
