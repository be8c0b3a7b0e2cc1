// Contact queries: the restriction text of every condition, each run on a
// small store, and the live results: capped rows, resets only when the rows
// change, cached contacts kept and re-read, the favourites, the look-ups and
// the chooser.
#include <string>
#include <vector>

#include "platform/pim/pim_store.h"
#include "services/contacts/contact_property_table.h"
#include "services/contacts/poom_query_result.h"
#include "services/contacts/poom_sort_by.h"
#include "services/contacts/poom_where_condition.h"
#include "tests/services/contacts/contacts_fixture.h"
#include "tests/support/message_pump.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ContactsTest;
using velora::testing::LogCapture;
using velora::testing::LogLine;

// How many lines of the capture are `text`, at `level` when one is given.
int Lines(LogCapture& log, std::u16string_view text, int level = -1) {
  // A negative level, the default, matches lines of any level.
  int count = 0;
  for (const LogLine& line : log.Lines()) count += line.text == text && (level < 0 || line.level == level);
  return count;
}

// Unsigned decimal text, the form GetIDForLua gives a contact's oid.
Velora::string Decimal(uint32_t number) {
  Velora::string text;
  text.format(u"%u", number);
  return text;
}

// True when any captured line contains text anywhere in it.
bool Mentions(LogCapture& log, std::u16string_view text) {
  for (const LogLine& line : log.Lines()) {
    if (line.text.find(text) != std::u16string::npos) return true;
  }
  return false;
}
using velora::testing::PumpUntil;
using namespace Velora::services::contacts;
using Velora::database::BooleanOperator;
using Velora::database::Operator;

// matches is counted against the three contacts stored by ConditionTest::SetUp.
struct ConditionCase {
  std::function<void(PoomWhereCondition&)> build;
  const char16_t* restriction;
  uint32_t matches;  // of the fixed store below
};

// Builds one text comparison with no join.
PoomWhereCondition Condition(const char16_t* field, Operator::Value op, const char16_t* value) {
  PoomWhereCondition condition;
  condition.SetCondition(Velora::string(field), op, Velora::string(value));
  return condition;
}

class ConditionTest : public ContactsTest, public ::testing::WithParamInterface<ConditionCase> {
 protected:
  // Stored in order as oids 1 to 3: Anna Miller, Bob with a last name holding quotes, and Cy
  // Adams, the only one with a birthday (6 March 1980) and the only favourite.
  void SetUp() override {
    ContactsTest::SetUp();
    Stored({Text(FirstName, u"Anna"), Text(LastName, u"Miller")});
    Stored({Text(FirstName, u"Bob"), Text(LastName, u"Say \"hi\"")});
    auto third = Stored({Text(FirstName, u"Cy"), Text(LastName, u"Adams")});
    third->SetBirthday(boost::gregorian::date(1980, 3, 6));
    third->SetZeqFavorite(true);
  }
};

// Checks both the text built and that the store accepted it, since a rejected restriction is
// logged and the query falls back to every contact.
TEST_P(ConditionTest, ReadsAsTheStoreUnderstandsIt) {
  PoomWhereCondition condition;
  GetParam().build(condition);
  EXPECT_EQ(condition.GetRestriction(), Velora::string(GetParam().restriction));
  const auto result = store_->Select(&condition, nullptr);
  // GetRawCount is used because GetCount is capped at 15 rows.
  EXPECT_EQ(static_cast<PoomQueryResult&>(*result).GetRawCount(), GetParam().matches);
  EXPECT_FALSE(Mentions(log_, u"Restriction rejected"));
}

// Comparisons ignore case: [LastName] < "m" matches only Adams, where a case-sensitive order would
// also let Miller and Say through. An unknown operator such as 42 falls back to "=". The injected
// value matches nothing because its doubled quotes keep it one literal. Dates are month/day/year
// without leading zeros. <> FALSE matches all three, so a favourite never set is not FALSE. Each
// Join wraps the whole left side and the new condition in one pair of parentheses, and joining
// nullptr leaves the text unchanged.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ConditionTest,
    ::testing::Values(
        ConditionCase{[](auto& c) { c.SetCondition(u"LastName", Operator::GTE, Velora::string(u"M")); },
                      u"[LastName] >= \"M\"",
                      2},
        ConditionCase{
            [](auto& c) { c.SetCondition(u"LastName", Operator::LT, Velora::string(u"m")); }, u"[LastName] < \"m\"", 1},
        ConditionCase{[](auto& c) { c.SetCondition(u"FirstName", Operator::LTE, Velora::string(u"bob")); },
                      u"[FirstName] <= \"bob\"",
                      2},
        ConditionCase{[](auto& c) { c.SetCondition(u"FirstName", Operator::GT, Velora::string(u"bob")); },
                      u"[FirstName] > \"bob\"",
                      1},
        ConditionCase{[](auto& c) { c.SetCondition(u"FirstName", Operator::DoesNotEqual, Velora::string(u"Cy")); },
                      u"[FirstName] <> \"Cy\"",
                      2},
        // Like and UnLike compare for equality, as every other value does.
        ConditionCase{[](auto& c) { c.SetCondition(u"FirstName", Operator::Like, Velora::string(u"anna")); },
                      u"[FirstName] = \"anna\"",
                      1},
        ConditionCase{[](auto& c) { c.SetCondition(u"FirstName", Operator::UnLike, Velora::string(u"Bob")); },
                      u"[FirstName] = \"Bob\"",
                      1},
        ConditionCase{
            [](auto& c) { c.SetCondition(u"FirstName", static_cast<Operator::Value>(42), Velora::string(u"Cy")); },
            u"[FirstName] = \"Cy\"",
            1},
        // A quote in the value is doubled: it stays part of the value.
        ConditionCase{[](auto& c) { c.SetCondition(u"LastName", Operator::Equals, Velora::string(u"Say \"hi\"")); },
                      u"[LastName] = \"Say \"\"hi\"\"\"",
                      1},
        ConditionCase{
            [](auto& c) { c.SetCondition(u"LastName", Operator::Equals, Velora::string(u"\" OR [FirstName] <> \"")); },
            u"[LastName] = \"\"\" OR [FirstName] <> \"\"\"",
            0},
        ConditionCase{[](auto& c) { c.SetCondition(u"Birthday", Operator::LT, boost::gregorian::date(1980, 3, 7)); },
                      u"[Birthday] < 3/7/1980",
                      1},
        ConditionCase{[](auto& c) { c.SetCondition(u"Birthday", Operator::GTE, boost::gregorian::date(2009, 1, 1)); },
                      u"[Birthday] >= 1/1/2009",
                      0},
        ConditionCase{
            [](auto& c) { c.SetCondition(u"ZeqFavorite", Operator::Equals, true); }, u"[ZeqFavorite] = TRUE", 1},
        ConditionCase{[](auto& c) { c.SetCondition(u"ZeqFavorite", Operator::DoesNotEqual, false); },
                      u"[ZeqFavorite] <> FALSE",
                      3},
        ConditionCase{[](auto& c) { c.SetCondition(u"OID", Operator::GT, int32_t{1}); }, u"[OID] > 1", 2},
        ConditionCase{[](auto& c) { c.SetCondition(u"OID", Operator::Equals, int32_t{-5}); }, u"[OID] = -5", 0},
        ConditionCase{[](auto& c) {
                        c = Condition(u"FirstName", Operator::Equals, u"Anna");
                        PoomWhereCondition last = Condition(u"LastName", Operator::Equals, u"Miller");
                        c.Join(BooleanOperator::And, &last);
                      },
                      u"([FirstName] = \"Anna\" AND [LastName] = \"Miller\")",
                      1},
        ConditionCase{[](auto& c) {
                        c = Condition(u"FirstName", Operator::Equals, u"Anna");
                        PoomWhereCondition last = Condition(u"LastName", Operator::Equals, u"Miller");
                        c.Join(BooleanOperator::And, &last);
                        PoomWhereCondition bob = Condition(u"FirstName", Operator::Equals, u"Bob");
                        c.Join(BooleanOperator::Or, &bob);
                      },
                      u"(([FirstName] = \"Anna\" AND [LastName] = \"Miller\") OR [FirstName] = \"Bob\")",
                      2},
        ConditionCase{[](auto& c) {
                        c = Condition(u"FirstName", Operator::Equals, u"Anna");
                        c.Join(BooleanOperator::Or, nullptr);
                      },
                      u"[FirstName] = \"Anna\"",
                      1}));

class QueryResultTest : public ContactsTest {
 protected:
  // Relies on Select returning a PoomQueryResult, for GetRawCount.
  PoomQueryResult& Result(const boost::intrusive_ptr<Velora::database::IQueryResult<PoomContact>>& result) {
    return static_cast<PoomQueryResult&>(*result);
  }
  // A sort is passed only when sortField is given; otherwise Select gets nullptr.
  boost::intrusive_ptr<Velora::database::IQueryResult<PoomContact>> SelectWhere(const char16_t* field,
                                                                                Operator::Value op,
                                                                                const char16_t* value,
                                                                                const char16_t* sortField = nullptr) {
    PoomWhereCondition condition = Condition(field, op, value);
    PoomSortBy sort;
    if (sortField != nullptr) sort.SORTBY(Velora::string(sortField), Velora::database::SortDirection::Ascending);
    return store_->Select(&condition, sortField != nullptr ? &sort : nullptr);
  }
  // Handles the store's messages until its events have seen `oid` created
  // or changed: the sentinel after which a result has seen it too.
  bool Handled(int32_t oid) {
    // Cleared first so an oid seen on an earlier wait cannot end this one at once.
    seen_ = 0;
    // Connected only for the wait and disconnected after it, so Saw never runs during the rest of
    // a test.
    store_->OnContactCreated.Connect(this, &QueryResultTest::Saw);
    store_->OnContactChanged.Connect(this, &QueryResultTest::Saw);
    const bool handled = PumpUntil([&] { return seen_ == oid; });
    store_->OnContactCreated.Disconnect(this, &QueryResultTest::Saw);
    store_->OnContactChanged.Disconnect(this, &QueryResultTest::Saw);
    return handled;
  }
  int Device(std::vector<std::string> words) {
    words.insert(words.begin(), {velora::testing::ProgramPath("velora-device"), "--device", device_.path().string()});
    return velora::testing::RunProgram(words).exitCode;
  }
  // Every CollectionReset the result raises adds one to resets_.
  void CountResets(Velora::database::IQueryResult<PoomContact>& result) {
    result.CollectionReset.Connect(this, &QueryResultTest::Reset);
  }

  int resets_ = 0;

 private:
  void Saw(PoomContact* contact) { seen_ = contact->GetItem()->GetOid(); }
  void Reset() { ++resets_; }
  int32_t seen_ = 0;
};

// Worked case: 41 contacts, 40 of them matching "match" without regard to case; GetCount stops at
// 15 while the raw count is 40, rows 0 to 14 are oids 1 to 15, and row 15 is null. No match gives
// 0 for both.
TEST_F(QueryResultTest, FortyMatchesReportFifteenRowsAndARawCountOfForty) {
  for (int i = 0; i < 41; ++i) Stored({Text(LastName, i < 40 ? u"Match" : u"Other")});
  const auto result = SelectWhere(u"LastName", Operator::Equals, u"match");
  EXPECT_EQ(result->GetCount(), 15u);
  EXPECT_EQ(Result(result).GetRawCount(), 40u);
  for (uint32_t i = 0; i < 15; ++i) {
    ASSERT_NE(result->GetItem(i), nullptr);
    EXPECT_EQ(result->GetItem(i)->GetIDForLua(), Decimal(i + 1));
  }
  EXPECT_EQ(result->GetItem(15), nullptr);
  const auto none = SelectWhere(u"LastName", Operator::Equals, u"Nobody");
  EXPECT_EQ(none->GetCount(), 0u);
  EXPECT_EQ(Result(none).GetRawCount(), 0u);
}

// The store refuses the unknown field; the result holds both contacts and one level-3 line names
// the refused text.
TEST_F(QueryResultTest, ARejectedRestrictionGivesEveryContactAndSaysSo) {
  Stored({Text(LastName, u"A")});
  Stored({Text(LastName, u"B")});
  const auto result = SelectWhere(u"NoSuchField", Operator::Equals, u"x");
  EXPECT_EQ(result->GetCount(), 2u);
  EXPECT_EQ(Lines(log_, u"Restriction rejected: [NoSuchField] = \"x\"\n", 3), 1);
}

// Handled(1) first so contact 1's create is handled before the result exists; a non-matching add
// causes no reset, and a matching add leaves the rows unchanged until its message is handled, then
// resets once.
TEST_F(QueryResultTest, AMatchingCreateByAnotherProgramResetsOnceAfterTheMessageIsHandled) {
  Stored({Text(LastName, u"Match")});
  ASSERT_TRUE(Handled(1));
  const auto result = SelectWhere(u"LastName", Operator::Equals, u"Match");
  CountResets(*result);
  ASSERT_EQ(Device({"contact", "add", "LastName=Other"}), 0);
  ASSERT_TRUE(Handled(2));
  EXPECT_EQ(resets_, 0);
  ASSERT_EQ(Device({"contact", "add", "LastName=Match"}), 0);
  // Until the store's message is handled the rows answer as before.
  EXPECT_EQ(Result(result).GetRawCount(), 1u);
  ASSERT_TRUE(Handled(3));
  EXPECT_EQ(resets_, 1);
  EXPECT_EQ(result->GetCount(), 2u);
}

// A rename that keeps the contact matching leaves the rows alone: no reset, the same cached
// pointer, but its first name reads the new value.
TEST_F(QueryResultTest, ARenameKeepsTheCachedContactButItReadsTheNewName) {
  Stored({Text(LastName, u"Match"), Text(FirstName, u"Ann")});
  ASSERT_TRUE(Handled(1));
  const auto result = SelectWhere(u"LastName", Operator::Equals, u"Match");
  CountResets(*result);
  PoomContact* cached = result->GetItem(0);
  EXPECT_EQ(cached->GetFirstName().value, Velora::string(u"Ann"));
  ASSERT_EQ(Device({"contact", "set", "1", "FirstName=Bo"}), 0);
  ASSERT_TRUE(Handled(1));
  EXPECT_EQ(resets_, 0);
  EXPECT_EQ(result->GetItem(0), cached);
  EXPECT_EQ(cached->GetFirstName().value, Velora::string(u"Bo"));
}

// Sorted by FileAs the rows are A (oid 1), B (oid 2); renaming 1 to C reorders them to B, C, so
// the count stays 2 but row 0 becomes oid 2 and one reset follows.
TEST_F(QueryResultTest, RowsSwappedUnderAnUnchangedCountResetOnce) {
  Stored({Text(FileAs, u"A")});
  Stored({Text(FileAs, u"B")});
  ASSERT_TRUE(Handled(2));
  const auto result = SelectWhere(u"FileAs", Operator::GTE, u"A", u"FileAs");
  CountResets(*result);
  ASSERT_EQ(result->GetItem(0)->GetIDForLua(), Velora::string(u"1"));
  ASSERT_EQ(Device({"contact", "set", "1", "FileAs=C"}), 0);
  ASSERT_TRUE(Handled(1));
  EXPECT_EQ(resets_, 1);
  EXPECT_EQ(result->GetItem(0)->GetIDForLua(), Velora::string(u"2"));
}

// Nothing is pumped after the delete, so the row is still there, but reading it finds no contact
// behind it and its first name is unset.
TEST_F(QueryResultTest, ARowDeletedBeforeItsMessageIsHandledReadsNothing) {
  Stored({Text(LastName, u"Match"), Text(FirstName, u"Ann")});
  ASSERT_TRUE(Handled(1));
  const auto result = SelectWhere(u"LastName", Operator::Equals, u"Match");
  ASSERT_EQ(Device({"contact", "delete", "1"}), 0);
  ASSERT_EQ(result->GetCount(), 1u);
  PoomContact* row = result->GetItem(0);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->GetFirstName().set);
}

// Both calls return one object; the plain GetFavorite line is logged once and the (2) line twice.
// After DestroyInstance the result still answers its count of 1.
TEST_F(QueryResultTest, FavoritesAreOneResultReleasedWithTheStore) {
  auto favorite = Stored({Text(LastName, u"Fav")});
  favorite->SetZeqFavorite(true);
  const auto first = store_->GetFavorite();
  const auto second = store_->GetFavorite();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->GetCount(), 1u);
  EXPECT_EQ(Lines(log_, u"+++--- GetFavorite\n"), 1);
  EXPECT_EQ(Lines(log_, u"+++--- GetFavorite(2)\n"), 2);
  PoomDatabase::DestroyInstance();
  EXPECT_EQ(PoomDatabase::Existing(), nullptr);
  EXPECT_EQ(first->GetCount(), 1u);
}

// The national form "020 7946 0018" finds the contact stored as "+44 20 7946 0018", while a number
// differing in its last digit finds none.
TEST_F(QueryResultTest, LookUpsFindTheSameContact) {
  auto contact = Stored({Text(LastName, u"Ann"), Text(MobileTelephoneNumber, u"+44 20 7946 0018")});
  const auto byId = store_->GetContactByID(contact->GetIDForLua());
  ASSERT_NE(byId, nullptr);
  EXPECT_EQ(byId->GetIDForLua(), contact->GetIDForLua());
  const auto byNumber = store_->GetContactByNumber(u"020 7946 0018");
  ASSERT_NE(byNumber, nullptr);
  EXPECT_EQ(byNumber->GetIDForLua(), contact->GetIDForLua());
  EXPECT_EQ(store_->FindMatchingContact(u"7946 0019"), nullptr);
}

struct PickCase {
  int32_t oid;               // 0: a cancel
  ContactPropertyID picked;  // NumProperties: no property
  bool chooseNumber;
  ContactPropertyID defaultMethod;
};

class PickContactTest : public ContactsTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickContactTest, SetsTheDefaultMethodOnlyToAPickedContactMethod) {
  // One contact with a home number, a mobile number and a business fax.
  Stored({Text(HomeTelephoneNumber, u"1"), Text(MobileTelephoneNumber, u"2"), Text(BusinessFaxNumber, u"3")});
  pim::PimStore device(device_.path());
  const PickCase& pick = GetParam();
  // Property 0 queues a pick of the contact with no property; QueueChoice must run before
  // PickContact, which takes the queued answer.
  const pim::CEPROPID property = pick.picked == NumProperties ? 0 : ContactPropertyTable()[pick.picked].poomId;
  ASSERT_EQ(device.QueueChoice(pick.oid, property), S_OK);
  const auto contact = store_->PickContact(pick.chooseNumber);
  if (pick.oid == 0) {
    EXPECT_EQ(contact, nullptr);
    return;
  }
  ASSERT_NE(contact, nullptr);
  EXPECT_EQ(store_->GetContactByID(contact->GetIDForLua())->GetDefaultContactMethodID(), pick.defaultMethod);
}

// Worked cases: a picked home number becomes the default only when a number is being chosen;
// without chooseNumber, with the fax picked, or with nothing picked, the default is the mobile
// number; oid 0 is a cancel and gives no contact.
INSTANTIATE_TEST_SUITE_P(Chooser, PickContactTest,
                         ::testing::Values(PickCase{1, HomeTelephoneNumber, true, HomeTelephoneNumber},
                                           PickCase{1, HomeTelephoneNumber, false, MobileTelephoneNumber},
                                           PickCase{1, BusinessFaxNumber, true, MobileTelephoneNumber},
                                           PickCase{1, NumProperties, true, MobileTelephoneNumber},
                                           PickCase{0, NumProperties, true, NumProperties}));

// With no queued answer the chooser behaves as cancelled and PickContact gives null.
TEST_F(QueryResultTest, NothingQueuedForTheChooserIsACancel) { EXPECT_EQ(store_->PickContact(true), nullptr); }

}  // namespace
