// Restricted and sorted collections of the contact store on a small fixed
// store: every form of the restriction grammar, the texts it refuses, the
// order of a sort, the index plans and the look-up by phone number.
#include <map>
#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/pim/item_collection.h"
#include "platform/pim/pim_store.h"
#include "tests/platform/pim/pim_fixture.h"

namespace {

using velora::testing::PimTest;

// kHomeNumber is among the phone numbers FindMatchingContact searches and kBusinessFax is not, as
// the number cases below show.
constexpr pim::CEPROPID kBirthday = 0x00F00040;
constexpr pim::CEPROPID kHomeNumber = 0x0099001F;
constexpr pim::CEPROPID kBusinessFax = 0x009B001F;

// Midnight of a day, as the store keeps dates.
FILETIME Day(int year, unsigned month, unsigned day) {
  // Counts days from 1601-01-01 and multiplies by 864000000000, the number of 100-nanosecond ticks
  // in a day (86400 s × 10,000,000); for example, 1601-01-02 gives 1 day, which is 864000000000.
  const std::chrono::sys_days date{std::chrono::year{year} / month / day};
  const std::chrono::sys_days first{std::chrono::year{1601} / 1 / 1};
  return static_cast<FILETIME>((date - first).count()) * 864000000000ull;
}

class ItemCollectionTest : public PimTest {
 protected:
  void SetUp() override {
    // The fixture's logon comes first; then ZeqFavorite is created as an indexed boolean. The five
    // contacts get identifiers 1 to 5 in the order added, which every expected list below relies
    // on.
    PimTest::SetUp();
    const std::u16string_view names[] = {u"ZeqFavorite"};
    ASSERT_EQ(application_->GetIDsFromNames(names, pim::CEVT_BOOL | pim::PIM_CREATE | pim::PIM_INDEXED, &favorite_),
              S_OK);
    AddContact({{pim::PIMPR_FILEAS, 0, u"Smith, Anna"},
                {pim::PIMPR_FIRST_NAME, 0, u"Anna"},
                {pim::PIMPR_LAST_NAME, 0, u"Smith"},
                {kBirthday, 0, Day(1980, 3, 6) + 3600ull * 10000000},
                {pim::PIMPR_MOBILE_TELEPHONE_NUMBER, 0, u"+1 (425) 555-0101"},
                {favorite_, 0, true}});
    // Lower-case names, so that comparisons and sorts can show they ignore case.
    AddContact({{pim::PIMPR_FILEAS, 0, u"smythe, bob"},
                {pim::PIMPR_FIRST_NAME, 0, u"Bob"},
                {pim::PIMPR_LAST_NAME, 0, u"smythe"},
                {kBirthday, 0, Day(1980, 3, 7)},
                {kHomeNumber, 0, u"555 0101"},
                {favorite_, 0, false}});
    // A non-ASCII initial with no first name, birthday or favorite; its only number is a fax.
    AddContact({{pim::PIMPR_FILEAS, 0, u"Ärger"}, {pim::PIMPR_LAST_NAME, 0, u"Ärger"}, {kBusinessFax, 0, u"0101"}});
    // A last name holding a quote character, for the doubled-quote grammar; it has no FileAs.
    AddContact({{pim::PIMPR_LAST_NAME, 0, u"O\"Brien"}, {kBirthday, 0, Day(2009, 1, 1)}});
    // A contact whose only stored value is its company, so its display name comes from that.
    AddContact({{pim::PIMPR_COMPANY_NAME, 0, u"Nobody"}});
  }

  // Each call opens a fresh, unrestricted, unsorted collection of the contacts folder.
  boost::intrusive_ptr<pim::ItemCollection> All() {
    boost::intrusive_ptr<pim::Folder> folder;
    EXPECT_EQ(application_->GetDefaultFolder(pim::olFolderContacts, &folder), S_OK);
    boost::intrusive_ptr<pim::ItemCollection> items;
    EXPECT_EQ(folder->get_Items(&items), S_OK);
    return items;
  }

  // Asks for up to 100 identifiers, more than the store holds, and checks that get_Count agrees
  // with how many came back, so every case tests both.
  std::vector<int32_t> Oids(pim::ItemCollection& items) {
    std::vector<int32_t> oids;
    EXPECT_EQ(items.Oids(100, &oids), S_OK);
    int count = -1;
    EXPECT_EQ(items.get_Count(&count), S_OK);
    EXPECT_EQ(count, static_cast<int>(oids.size()));
    return oids;
  }

  pim::CEPROPID favorite_ = 0;
};

// A restriction text and the identifiers expected, in the collection's unsorted order.
struct RestrictionCase {
  const char16_t* restriction;
  std::vector<int32_t> oids;
};

class RestrictionTest : public ItemCollectionTest, public ::testing::WithParamInterface<RestrictionCase> {};

TEST_P(RestrictionTest, MatchesTheContactsItSays) {
  boost::intrusive_ptr<pim::ItemCollection> restricted;
  ASSERT_EQ(All()->Restrict(GetParam().restriction, &restricted), S_OK);
  EXPECT_EQ(Oids(*restricted), GetParam().oids);
}

// Worked examples: "<> \"Smith\"" includes contact 5, which has no last name; "> \"SMITH\"" gives
// smythe and Ärger; "<= \"Smith\"" gives Smith and O"Brien. The quoted x"" OR … ""x text is a
// single value, so nothing matches. The last case gives {1, 5}, so AND binds tighter than OR, and
// lower-case "or" is accepted.
INSTANTIATE_TEST_SUITE_P(
    Grammar, RestrictionTest,
    ::testing::Values(
        // Texts: caseless, in the string class's order, non-ASCII folded too.
        RestrictionCase{u"[LastName] = \"SMITH\"", {1}}, RestrictionCase{u"[lastname] = \"ärger\"", {3}},
        RestrictionCase{u"[LastName] <> \"Smith\"", {2, 3, 4, 5}}, RestrictionCase{u"[LastName] < \"sn\"", {1, 2, 4}},
        RestrictionCase{u"[LastName] <= \"Smith\"", {1, 4}}, RestrictionCase{u"[LastName] > \"SMITH\"", {2, 3}},
        RestrictionCase{u"[FileAs] >= \"Sm\"", {1, 2, 3}},
        // A doubled quote is one quote of the value and never ends it.
        RestrictionCase{u"[LastName] = \"O\"\"Brien\"", {4}},
        RestrictionCase{u"[LastName] = \"x\"\" OR [LastName] <> \"\"x\"", {}},
        // Dates compare whole days; a contact lacking one matches only <>.
        RestrictionCase{u"[Birthday] < 3/7/1980", {1}}, RestrictionCase{u"[Birthday] = 3/6/1980", {1}},
        RestrictionCase{u"[Birthday] <= 3/7/1980", {1, 2}}, RestrictionCase{u"[Birthday] > 3/6/1980", {2, 4}},
        RestrictionCase{u"[Birthday] >= 1/1/2009", {4}}, RestrictionCase{u"[Birthday] <> 3/7/1980", {1, 3, 4, 5}},
        // Flags and integers, the named property and the identifier itself.
        RestrictionCase{u"[ZeqFavorite] = TRUE", {1}}, RestrictionCase{u"[ZeqFavorite] = false", {2}},
        RestrictionCase{u"[ZeqFavorite] <> TRUE", {2, 3, 4, 5}}, RestrictionCase{u"[OID] >= 4", {4, 5}},
        RestrictionCase{u"[OID] <> -1", {1, 2, 3, 4, 5}},
        // What the store works out: display name and SMS address.
        RestrictionCase{u"[DisplayName] = \"NOBODY\"", {5}},
        RestrictionCase{u"[Sms] <> \"+1 (425) 555-0101\"", {2, 3, 4, 5}},
        // Joins, nested as conditions join them.
        RestrictionCase{u"([FirstName] = \"Anna\" OR [FirstName] = \"Bob\")", {1, 2}},
        RestrictionCase{u"(([FirstName] = \"Anna\" OR [FirstName] = \"Bob\") AND [LastName] = \"smythe\")", {2}},
        RestrictionCase{u"([FileAs] >= \"Sm\" AND [FileAs] < \"Sn\")", {1, 2}},
        RestrictionCase{u"([FileAs] >= \"Sm\" AND ([FileAs] < \"Sn\" AND [Birthday] > 3/6/1980))", {2}},
        RestrictionCase{u"[LastName] = \"Smith\" or [CompanyName] = \"nobody\" AND [OID] = 5", {1, 5}}));

class RejectedRestrictionTest : public ItemCollectionTest, public ::testing::WithParamInterface<const char16_t*> {};

// A refused text gives E_INVALIDARG and leaves the output pointer empty.
TEST_P(RejectedRestrictionTest, IsAnInvalidArgument) {
  boost::intrusive_ptr<pim::ItemCollection> restricted;
  EXPECT_EQ(All()->Restrict(GetParam(), &restricted), E_INVALIDARG);
  EXPECT_FALSE(restricted);
}

// Refused kinds: an empty text, an unknown field, a value of the wrong type for the field, an
// impossible date, trailing characters after a date, a number too large for 32 bits, an unclosed
// quote, a wrong or missing operator, a field without brackets, unbalanced parentheses, a dangling
// join, two values in a row, and an unknown join word.
INSTANTIATE_TEST_SUITE_P(Grammar, RejectedRestrictionTest,
                         ::testing::Values(u"", u"[NoSuchField] = \"a\"", u"[LastName] = 5", u"[LastName] = TRUE",
                                           u"[Birthday] = \"3/7/1980\"", u"[Birthday] = 2/30/2009",
                                           u"[Birthday] = 3/7/80x", u"[ZeqFavorite] = 1", u"[OID] = \"1\"",
                                           u"[OID] = 99999999999", u"[Picture] = \"x\"", u"[LastName] = \"open",
                                           u"[LastName] == \"a\"", u"[LastName] \"a\"", u"LastName = \"a\"",
                                           u"([LastName] = \"a\"", u"[LastName] = \"a\")", u"[LastName] = \"a\" AND",
                                           u"[LastName] = \"a\" \"b\"", u"[LastName] = \"a\" XOR [LastName] = \"b\""));

struct SortCase {
  const char16_t* property;
  bool descending;
  std::vector<int32_t> oids;
};

class SortTest : public ItemCollectionTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortTest, KeepsContactsLackingThePropertyAtTheStart) {
  boost::intrusive_ptr<pim::ItemCollection> items = All();
  ASSERT_EQ(items->Sort(GetParam().property, GetParam().descending), S_OK);
  EXPECT_EQ(Oids(*items), GetParam().oids);
}

// Traced for LastName ascending: contact 5 has no last name and comes first, then O"Brien, Smith,
// smythe and Ärger. Descending here is the exact reverse. For Birthday, contacts 3 and 5 lack one
// and come first, then 1980-03-06, 1980-03-07 and 2009. For ZeqFavorite, contacts 3, 4 and 5 lack
// it, then false (2) before true (1).
INSTANTIATE_TEST_SUITE_P(
    Order, SortTest,
    ::testing::Values(SortCase{u"LastName", false, {5, 4, 1, 2, 3}}, SortCase{u"LastName", true, {3, 2, 1, 4, 5}},
                      SortCase{u"Birthday", false, {3, 5, 1, 2, 4}}, SortCase{u"ZeqFavorite", false, {3, 4, 5, 2, 1}},
                      SortCase{u"DisplayName", false, {5, 4, 1, 2, 3}}, SortCase{u"OID", true, {5, 4, 3, 2, 1}}));

TEST_F(ItemCollectionTest, SortOfAnUnknownPropertyIsRefused) {
  EXPECT_EQ(All()->Sort(u"NoSuchField", false), E_INVALIDARG);
}

TEST_F(ItemCollectionTest, RestrictionsOfARestrictedCollectionAddUp) {
  boost::intrusive_ptr<pim::ItemCollection> once, twice;
  ASSERT_EQ(All()->Restrict(u"[FileAs] >= \"Sm\"", &once), S_OK);
  // The second restriction applies on top of the first, and the first collection keeps its own
  // three members.
  ASSERT_EQ(once->Restrict(u"[Birthday] > 3/6/1980", &twice), S_OK);
  EXPECT_EQ(Oids(*once), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Oids(*twice), (std::vector<int32_t>{2}));
  boost::intrusive_ptr<pim::Item> item;
  ASSERT_EQ(once->Item(2, &item), S_OK);
  EXPECT_EQ(item->GetOid(), 2);
  // The three-member collection refuses 4.
  EXPECT_EQ(once->Item(4, &item), E_INVALIDARG);
}

// A read of the properties' index skips looking up each item's folder while
// the store holds contacts only; an item of another folder is still left out.
TEST_F(ItemCollectionTest, ARangeLeavesOutAnItemOfAnotherFolder) {
  // Any folder other than contacts will do. The FileAs "Smz" lies inside [Sm, Sn), so only the
  // folder check can leave this item out.
  constexpr int kOtherFolder = pim::olFolderContacts + 1;
  int32_t other = 0;
  const std::map<pim::CEPROPID, pim::PendingValue> values{{pim::PIMPR_FILEAS, {u"Smz", {}, false}}};
  ASSERT_EQ(pim::PimStore::Current()->SaveItem(&other, kOtherFolder, values), S_OK);
  boost::intrusive_ptr<pim::ItemCollection> restricted;
  ASSERT_EQ(All()->Restrict(u"([FileAs] >= \"Sm\" AND [FileAs] < \"Sn\")", &restricted), S_OK);
  ASSERT_EQ(restricted->Sort(u"FileAs", false), S_OK);
  EXPECT_EQ(Oids(*restricted), (std::vector<int32_t>{1, 2}));
}

// A range on one property, sorted by it, is read from the index of the
// values alone: no read goes through every item or every property.
TEST_F(ItemCollectionTest, RangeSortedByItsPropertyIsAnsweredFromTheIndex) {
  boost::intrusive_ptr<pim::ItemCollection> restricted;
  ASSERT_EQ(All()->Restrict(u"([FileAs] >= \"Sm\" AND [FileAs] < \"Sn\")", &restricted), S_OK);
  ASSERT_EQ(restricted->Sort(u"FileAs", false), S_OK);
  // The plan lines use SQLite's wording: a "SCAN" line walks a whole table, and "TEMP B-TREE FOR
  // ORDER BY" is a separate sort step. None may appear, and at least one line must name
  // props_by_value.
  const std::vector<std::string> plan = restricted->QueryPlan();
  ASSERT_FALSE(plan.empty());
  bool usesIndex = false;
  for (const std::string& line : plan) {
    // Puts the line being checked into any failure message.
    SCOPED_TRACE(line);
    usesIndex |= line.find("props_by_value") != std::string::npos;
    EXPECT_EQ(line.find("SCAN s"), std::string::npos);
    EXPECT_EQ(line.find("SCAN props"), std::string::npos);
    EXPECT_EQ(line.find("TEMP B-TREE FOR ORDER BY"), std::string::npos);
  }
  EXPECT_TRUE(usesIndex);
}

struct NumberCase {
  const char16_t* number;
  HRESULT result;
  int32_t oid;
  pim::CEPROPID matched;
};

class FindMatchingContactTest : public ItemCollectionTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(FindMatchingContactTest, FindsTheLowestIdentifierWithAMatchingNumber) {
  boost::intrusive_ptr<pim::Item> item;
  pim::CEPROPID matched = 0;
  ASSERT_EQ(application_->FindMatchingContact(GetParam().number, &item, &matched), GetParam().result);
  // On a failed lookup, neither the item nor the matched property is checked.
  if (GetParam().result != S_OK) return;
  EXPECT_EQ(item->GetOid(), GetParam().oid);
  EXPECT_EQ(matched, GetParam().matched);
}

// Worked examples: "0044 425 555 0101" and contact 1's "+1 (425) 555-0101" both end in the eight
// digits 55550101, so they match. "25550101" has eight digits but a different ending, so it fails.
// "555-0101" has seven digits, all equal to contact 2's 5550101, while "550101" has only six and
// fails. "0101" matches only contact 3's fax, which is not searched.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FindMatchingContactTest,
    ::testing::Values(NumberCase{u"+1 (425) 555-0101", S_OK, 1, pim::PIMPR_MOBILE_TELEPHONE_NUMBER},
                      // Eight or more digits on both sides: the last eight decide.
                      NumberCase{u"0044 425 555 0101", S_OK, 1, pim::PIMPR_MOBILE_TELEPHONE_NUMBER},
                      NumberCase{u"55550101", S_OK, 1, pim::PIMPR_MOBILE_TELEPHONE_NUMBER},
                      NumberCase{u"25550101", E_FAIL, 0, 0},
                      // Fewer: all digits must be equal.
                      NumberCase{u"555-0101", S_OK, 2, kHomeNumber}, NumberCase{u"5550101", S_OK, 2, kHomeNumber},
                      NumberCase{u"550101", E_FAIL, 0, 0},
                      // A fax number is not one of the ten phone numbers.
                      NumberCase{u"0101", E_FAIL, 0, 0}, NumberCase{u"", E_FAIL, 0, 0},
                      NumberCase{u"no digits", E_FAIL, 0, 0}));

TEST_F(ItemCollectionTest, LowestIdentifierWinsAndTheLookUpUsesItsIndex) {
  // Contact 6 ends in the same eight digits as contact 1; the lookup must still return 1, the
  // lower identifier.
  AddContact({{kHomeNumber, 0, u"(425) 555 0101"}});
  boost::intrusive_ptr<pim::Item> item;
  pim::CEPROPID matched = 0;
  ASSERT_EQ(application_->FindMatchingContact(u"4255550101", &item, &matched), S_OK);
  EXPECT_EQ(item->GetOid(), 1);
  pim::PimStore store(device_.path());
  // The plan for the look-up's own query must be a single step that names numbers_by_key.
  const auto plan = store.QueryPlan(
      "SELECT oid FROM props WHERE number_key(value) = ?1 AND id IN (9895967, 9830431, 10027039, 10289183, 10354719, "
      "10485791, 9961503, 10092575, 10420255, 10551327)",
      std::vector<pim::BoundValue>{pim::BoundValue(std::u16string(u"25550101"))});
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_NE(plan[0].find("numbers_by_key"), std::string::npos) << plan[0];
}

TEST_F(ItemCollectionTest, ChooserAnswersWhatWasQueuedOnceThenCancels) {
  pim::PimStore device(device_.path());
  // A choice queued through a second store is answered by the next ChooseContact.
  ASSERT_EQ(device.QueueChoice(2, kHomeNumber), S_OK);
  int32_t oid = 0;
  pim::CEPROPID property = 0;
  EXPECT_EQ(application_->ChooseContact(&oid, &property), S_OK);
  EXPECT_EQ(oid, 2);
  EXPECT_EQ(property, kHomeNumber);
  // The queue is used up after one answer, and a queued (0, 0) is also answered with S_FALSE.
  EXPECT_EQ(application_->ChooseContact(&oid, &property), S_FALSE);
  ASSERT_EQ(device.QueueChoice(0, 0), S_OK);
  EXPECT_EQ(application_->ChooseContact(&oid, &property), S_FALSE);
  const auto journal = ce::ReadJournalLines();
  ASSERT_TRUE(journal);
  // One journal line is written for each of the three ChooseContact calls, the two that returned
  // S_FALSE included.
  EXPECT_EQ(std::count(journal->begin(), journal->end(), "choose contact"), 3);
}

}  // namespace
