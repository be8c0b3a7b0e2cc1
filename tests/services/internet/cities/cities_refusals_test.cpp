// What the cities database refuses, each with its text, and the files it
// cannot open; the rows of the extreme cases are each test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "foundation/sqlite3x/database_error.h"
#include "services/internet/cities/cities_connection.h"
#include "services/internet/cities/city_query.h"
#include "tests/services/internet/cities/cities_fixture.h"

namespace velora::testing {
namespace {

// Each case names itself in "what", holds an action that must throw, and holds the exact message
// that the thrown exception's what() must give.
struct RefusalCase {
  const char* what;
  std::function<void(CitiesDatabase&)> action;
  const char* text;
};

class RefusalTest : public CitiesTest, public ::testing::WithParamInterface<RefusalCase> {};

// The cities-only sample is installed and opened before each action, so the cases that need the
// database can query it. The catch takes any std::exception, so a sqlite3x::database_error passes
// as well when its text matches.
TEST_P(RefusalTest, ThrowsItsText) {
  Install(SampleDatabase(SampleVariant::kCitiesOnly));
  CitiesDatabase db;
  db.Open();
  try {
    GetParam().action(db);
    // Reached only when the action returns normally, which counts as a failure even though no
    // exception arrived.
    FAIL() << "nothing thrown";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), GetParam().text);
  }
}

// When SORTBY refuses a field, the exception comes from inside this helper, so the cases that only
// call SortBy never reach Select.
CitySortBy SortBy(const char16_t* field) {
  CitySortBy sort;
  sort.SORTBY(field);
  return sort;
}

// Some cases ignore the database because their refusal comes while the condition, sort or limit is
// being built. Others need Select to run, because the value they pass is first accepted and only
// refused once the statement is made.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(
        RefusalCase{"empty field",
                    [](CitiesDatabase&) { CityCondition().SetCondition(u"", Operator::Equals, u"x"); },
                    "Precondition failure."},
        RefusalCase{"empty value",
                    [](CitiesDatabase&) { CityCondition().SetCondition(u"cityName", Operator::Equals, u""); },
                    "Precondition failure."},
        RefusalCase{"field that is not a column name",
                    [](CitiesDatabase&) { CityCondition().SetCondition(u"id=1 OR id", Operator::Equals, u"1"); },
                    "Precondition failure."},
        RefusalCase{"boolean value",
                    [](CitiesDatabase&) { CityCondition().SetCondition(u"id", Operator::Equals, true); },
                    "Invalid condition value type"},
        RefusalCase{"date value",
                    [](CitiesDatabase&) {
                      // A date is refused by type alone, so the field and operator given here are
                      // valid.
                      CityCondition().SetCondition(u"id", Operator::Equals, boost::gregorian::date(2026, 12, 14));
                    },
                    "Invalid condition value type"},
        RefusalCase{"UnLike",
                    [](CitiesDatabase& db) {
                      // UnLike passes SetCondition and is refused only when Select turns the
                      // condition into a statement.
                      CityCondition condition;
                      condition.SetCondition(u"cityName", Operator::UnLike, u"L%");
                      db.Select(&condition, nullptr, nullptr);
                    },
                    "Invalid operator."},
        RefusalCase{"operator out of range",
                    [](CitiesDatabase& db) {
                      CityCondition condition;
                      // The case calls 8 out of range for Operator::Value. SetCondition still
                      // accepts it, and the refusal comes at Select with the same text as UnLike.
                      condition.SetCondition(u"cityName", static_cast<Operator::Value>(8), u"L%");
                      db.Select(&condition, nullptr, nullptr);
                    },
                    "Invalid operator."},
        RefusalCase{"sort by sortOrder",
                    [](CitiesDatabase& db) {
                      // "sortOrder" passes SORTBY, unlike "cityName" below, and is refused only by
                      // Select.
                      const CitySortBy sort = SortBy(u"sortOrder");
                      db.Select(nullptr, &sort, nullptr);
                    },
                    "Sort order should not be sortOrder"},
        RefusalCase{"sort by cityName",
                    [](CitiesDatabase&) { SortBy(u"cityName"); },
                    "Don't sort by cityName, sort by id (due to localization)."},
        RefusalCase{"sort by nothing", [](CitiesDatabase&) { SortBy(u""); }, "Invalid parameter"},
        RefusalCase{
            "sort by an expression", [](CitiesDatabase&) { SortBy(u"id; DROP TABLE cities"); }, "Invalid parameter"},
        RefusalCase{"empty limit", [](CitiesDatabase&) { CityLimit().Set(u""); }, "Invalid parameter"},
        RefusalCase{"limit that is no number",
                    [](CitiesDatabase& db) {
                      // Set accepts any non-empty text. The expected "datatype mismatch" is
                      // SQLite's own message for a value of the wrong type, which shows the limit
                      // reaches SQLite as a value rather than as part of the statement text.
                      const CitySortBy sort = SortBy(u"id");
                      CityLimit limit;
                      limit.Set(u"1; DROP TABLE cities");
                      db.Select(nullptr, &sort, &limit);
                    },
                    "datatype mismatch"},
        RefusalCase{"position past the end",
                    [](CitiesDatabase& db) { db.SearchCitiesInCountry(u"", u"Italy")->GetItem(7); },
                    "Index out of bounds."},
        RefusalCase{"country position past the end",
                    [](CitiesDatabase& db) { db.GetCountryList()->GetItem(8); },
                    "Index out of bounds."}),
    CaseName<::testing::TestParamInfo<RefusalCase>>);

// Nothing is installed, so the file is absent. Open must fail with SQLite's "unable to open
// database", leave no file behind, and leave the shared connection in CitiesConnection() null.
TEST_F(CitiesTest, AMissingFileIsNeitherOpenedNorMade) {
  CitiesDatabase db;
  try {
    db.Open();
    FAIL() << "opened";
  } catch (const sqlite3x::database_error& error) {
    EXPECT_STREQ(error.what(), "unable to open database");
  }
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_EQ(CitiesConnection().connection, nullptr);
}

// The connection lives in CitiesConnection() and outlives the temporary CitiesDatabase objects. A
// second Open that fails on the deleted file must not replace or clear the connection the first
// Open stored.
TEST_F(CitiesTest, AFailedOpenKeepsTheEarlierConnection) {
  Install(SampleDatabase(SampleVariant::kCitiesOnly));
  CitiesDatabase().Open();
  const auto opened = CitiesConnection().connection;
  std::filesystem::remove(File());
  EXPECT_THROW(CitiesDatabase().Open(), sqlite3x::database_error);
  EXPECT_EQ(CitiesConnection().connection, opened);
}

TEST_F(CitiesTest, TheFileIsOpenedForReadingOnly) {
  Install(SampleDatabase(SampleVariant::kCitiesOnly));
  CitiesDatabase().Open();
  // A DELETE through the stored connection must throw, which is how the test shows the file was
  // opened for reading only.
  EXPECT_THROW(CitiesConnection().connection->execute_non_query(u"DELETE FROM cities;"), sqlite3x::database_error);
}

// The file opens at the SQLite level, but it has no cities table, so Open itself must fail rather
// than a later search.
TEST_F(CitiesTest, AFileWithoutCitiesFailsToOpen) {
  Write({u"CREATE TABLE other(id INTEGER);"});
  EXPECT_THROW(CitiesDatabase().Open(), sqlite3x::database_error);
}

// The results are sorted by name, so position 0 is Basel (id 2) and position 1 is Bern (id 1).
// Basel is read before the rows are deleted.
TEST_F(CitiesTest, ACityGoneSinceTheSearchIsAnInvalidId) {
  Write({u"CREATE TABLE cities(id INTEGER PRIMARY KEY, cityName TEXT, state TEXT, country TEXT, accuweatherCode TEXT);",
         u"INSERT INTO cities VALUES(1, 'Bern', 'Bern', 'Switzerland', 'TST00001');",
         u"INSERT INTO cities VALUES(2, 'Basel', 'Basel', 'Switzerland', 'TST00002');"});
  CitiesDatabase db;
  db.Open();
  auto cities = db.SearchCitiesInCountry(u"", u"Switzerland");
  cities->GetItem(0);
  // All rows are removed from the file while the search result is still held.
  Write({u"DELETE FROM cities;"});
  // Basel was read already, so it is still served from what the result kept.
  EXPECT_EQ(cities->GetItem(0)->cityName.view(), u"Basel");  // kept
  try {
    // Bern was never read, so fetching it now looks up an id that no longer exists and throws
    // "Invalid ID.".
    cities->GetItem(1);
    FAIL() << "found";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Invalid ID.");
  }
}

// The sorted order is Basel, Bern, Chur. Deleting Bern (id 1) makes position 1 fail, while
// position 2 must still give Chur with every field intact. This shows a missing row neither shifts
// nor spoils the later positions.
TEST_F(CitiesTest, ACityGoneBetweenTwoReadsLeavesTheNextPositionsReadable) {
  Write({u"CREATE TABLE cities(id INTEGER PRIMARY KEY, cityName TEXT, state TEXT, country TEXT, accuweatherCode TEXT);",
         u"INSERT INTO cities VALUES(1, 'Bern', 'Bern', 'Switzerland', 'TST00001');",
         u"INSERT INTO cities VALUES(2, 'Basel', 'Basel', 'Switzerland', 'TST00002');",
         u"INSERT INTO cities VALUES(3, 'Chur', 'Graubünden', 'Switzerland', 'TST00003');"});
  CitiesDatabase db;
  db.Open();
  auto cities = db.SearchCitiesInCountry(u"", u"Switzerland");
  ASSERT_EQ(cities->GetCount(), 3u);
  EXPECT_EQ(cities->GetItem(0)->cityName.view(), u"Basel");
  Write({u"DELETE FROM cities WHERE id = 1;"});
  EXPECT_THROW(cities->GetItem(1), std::runtime_error);
  const City* chur = cities->GetItem(2);
  EXPECT_EQ(chur->id, 3);
  EXPECT_EQ(chur->cityName.view(), u"Chur");
  EXPECT_EQ(chur->state.view(), u"Graubünden");
  EXPECT_EQ(chur->accuweatherCode.view(), u"TST00003");
}

// Values that would be SQL, a column or a wildcard if written into the
// statement find only the rows that hold them literally.
struct LiteralCase {
  // The column the condition compares.
  const char16_t* field;
  // The searched text, taken literally.
  const char16_t* value;
  Operator::Value op;
  // The cityName values expected back, in id order.
  std::vector<std::u16string> names;
};

class LiteralValueTest : public CitiesTest, public ::testing::WithParamInterface<LiteralCase> {};

// The eight rows each hold a text that would act as SQL if spliced into a statement: a column name
// stored as a value and as a name, a double quote, a single quote, a percent sign and an
// underscore. The rows "1000 Town" and "axb" would match only if % or _ worked as wildcards.
TEST_P(LiteralValueTest, FindsOnlyLiteralMatches) {
  Write({u"CREATE TABLE cities(id INTEGER PRIMARY KEY, cityName TEXT, state TEXT, country TEXT, accuweatherCode TEXT);",
         u"INSERT INTO cities VALUES(1, 'Bern', 'Bern', 'Switzerland', 'cityName');",
         u"INSERT INTO cities VALUES(2, 'cityName', 'Bern', 'Switzerland', 'TST00002');",
         u"INSERT INTO cities VALUES(3, 'Quote\"d', 'Bern', 'Switzerland', 'TST00003');",
         u"INSERT INTO cities VALUES(4, 'O''Hara', 'Bern', 'Switzerland', 'TST00004');",
         u"INSERT INTO cities VALUES(5, '100% Town', 'Bern', 'Switzerland', 'TST00005');",
         u"INSERT INTO cities VALUES(6, '1000 Town', 'Bern', 'Switzerland', 'TST00006');",
         u"INSERT INTO cities VALUES(7, 'a_b', 'Bern', 'Switzerland', 'TST00007');",
         u"INSERT INTO cities VALUES(8, 'axb', 'Bern', 'Switzerland', 'TST00008');"});
  CitiesDatabase db;
  db.Open();
  CityCondition condition;
  const LiteralCase& literal = GetParam();
  // Only Like values go through LikePrefix. Every other operator compares the value exactly as
  // given.
  condition.SetCondition(literal.field,
                         literal.op,
                         literal.op == Operator::Like ? LikePrefix(literal.value) : Velora::string(literal.value));
  CitySortBy sort;
  sort.SORTBY(u"id");
  EXPECT_EQ(Names(*db.Select(&condition, &sort, nullptr)), literal.names);
}

// For example, Like "100%" finds "100% Town" but not "1000 Town", and Like "a_" finds "a_b" but
// not "axb", so the wildcard characters in the value match only themselves. Equals "cityName" on
// accuweatherCode finds only Bern, whose code is that text, and never compares against the column.
// The quoted OR text finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Values, LiteralValueTest,
    ::testing::Values(LiteralCase{u"accuweatherCode", u"cityName", Operator::Equals, {u"Bern"}},
                      LiteralCase{u"cityName", u"cityName", Operator::Equals, {u"cityName"}},
                      LiteralCase{u"cityName", u"Quote\"d", Operator::Equals, {u"Quote\"d"}},
                      LiteralCase{u"cityName", u"O'Hara", Operator::Equals, {u"O'Hara"}},
                      LiteralCase{u"cityName", u"\" OR \"1\"=\"1", Operator::Equals, {}},
                      LiteralCase{u"cityName", u"100%", Operator::Like, {u"100% Town"}},
                      LiteralCase{u"cityName", u"a_", Operator::Like, {u"a_b"}},
                      LiteralCase{u"cityName", u"%", Operator::Like, {}},
                      LiteralCase{u"cityName", u"Quote\"", Operator::Like, {u"Quote\"d"}},
                      LiteralCase{u"id", u"4", Operator::LTE, {u"Bern", u"cityName", u"Quote\"d", u"O'Hara"}},
                      LiteralCase{u"id", u"7", Operator::GT, {u"axb"}},
                      LiteralCase{u"cityName",
                                  u"Bern",
                                  Operator::DoesNotEqual,
                                  {u"cityName", u"Quote\"d", u"O'Hara", u"100% Town", u"1000 Town", u"a_b", u"axb"}}));

// Roma is chained by Or and the result is attached to Italy by And, with no grouping. The
// statement therefore reads (Italy AND Roma) OR Bern, and Bern comes back even though it is not in
// Italy.
TEST_F(CitiesTest, AConditionChainJoinsWithoutParentheses) {
  Install(SampleDatabase(SampleVariant::kCitiesOnly));
  CitiesDatabase db;
  db.Open();
  // country = Italy AND name = Roma OR name = Bern: AND binds first.
  auto bern = std::make_shared<CityCondition>();
  bern->SetCondition(u"cityName", Operator::Equals, u"Bern");
  auto roma = std::make_shared<CityCondition>();
  roma->SetCondition(u"cityName", Operator::Equals, u"Roma");
  roma->Or(bern);
  CityCondition italy;
  italy.SetCondition(u"country", Operator::Equals, u"Italy");
  italy.And(roma);
  CitySortBy sort;
  sort.SORTBY(u"id");
  EXPECT_EQ(Names(*db.Select(&italy, &sort, nullptr)), (std::vector<std::u16string>{u"Bern", u"Roma"}));
}

// A 600-unit name run through stripdiacritics exceeds that function's 512-unit output limit. The
// search therefore fails as a whole with a database_error instead of skipping the row.
TEST_F(CitiesTest, ANameMappedPastTheLimitFailsTheSearch) {
  const std::u16string name(600, u'a');
  const std::u16string insert = u"INSERT INTO cities VALUES(1, '" + name + u"', 'Bern', 'Switzerland', 'TST00001');";
  Write({u"CREATE TABLE cities(id INTEGER PRIMARY KEY, cityName TEXT, state TEXT, country TEXT, accuweatherCode TEXT);",
         insert.c_str()});
  CitiesDatabase db;
  db.Open();
  EXPECT_THROW(db.SearchCitiesInCountry(u"a", u"Switzerland"), sqlite3x::database_error);
}

// 127 units of x take 254 bytes of UTF-16, and the sort collation looks no further than byte 255,
// the low byte of the 128th unit. For "bz" and "ba" that byte is the "b" in both, so the two names
// compare equal. The name ending in "a" has a lower byte there and sorts first.
TEST_F(CitiesTest, NamesEqualUpToByte255SortAsWritten) {
  const std::u16string prefix(127, u'x');
  const std::u16string rows[] = {u"INSERT INTO cities VALUES(1, '" + prefix + u"bz', 'S', 'Switzerland', 'TST00001');",
                                 u"INSERT INTO cities VALUES(2, '" + prefix + u"ba', 'S', 'Switzerland', 'TST00002');",
                                 u"INSERT INTO cities VALUES(3, '" + prefix + u"a', 'S', 'Switzerland', 'TST00003');"};
  Write({u"CREATE TABLE cities(id INTEGER PRIMARY KEY, cityName TEXT, state TEXT, country TEXT, accuweatherCode TEXT);",
         rows[0].c_str(),
         rows[1].c_str(),
         rows[2].c_str()});
  CitiesDatabase db;
  db.Open();
  auto cities = db.SearchCitiesInCountry(u"", u"Switzerland");
  ASSERT_EQ(cities->GetCount(), 3U);
  // The cut makes the two "b" names equal, so the third comes first.
  EXPECT_EQ(cities->GetItem(0)->accuweatherCode.view(), u"TST00003");
}

}  // namespace
}  // namespace velora::testing
