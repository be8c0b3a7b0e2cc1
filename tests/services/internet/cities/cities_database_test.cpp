// The cities database on the sample files, with and without a countries
// table: what each operation finds, its indexes and its refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/sqlite3x/database_error.h"
#include "platform/ce/debug_output.h"
#include "services/internet/cities/cities_connection.h"
#include "services/internet/cities/city_query.h"
#include "tests/services/internet/cities/cities_fixture.h"

namespace velora::testing {
namespace {

// Runs the fixture's search of all cities, where the text becomes a LIKE prefix matched against
// the name or the country, in id order and capped at `limit` rows, and keeps only the city names.
std::vector<std::u16string> SearchCities(CitiesDatabase& db, const Velora::string& text, const char16_t* limit) {
  auto result = SearchAllCities(db, text, limit);
  return Names(*result);
}

// The list must match kSampleCountries name for name in both sample files. So the order comes from
// the device, whether or not the file has a countries table.
TEST_P(SampleCitiesTest, TheCountryListIsInTheDevicesOrder) {
  CitiesDatabase db;
  db.Open();
  EXPECT_EQ(Names(*db.GetCountryList(), true), kSampleCountries);
}

// The sample holds 60 cities. With limit "15" the empty prefix is cut to 15 rows, and with limit
// "100" every city comes back.
TEST_P(SampleCitiesTest, AnEmptyTextFindsEveryCityWithinTheLimit) {
  CitiesDatabase db;
  db.Open();
  EXPECT_EQ(SearchCities(db, u"", u"15").size(), 15U);
  EXPECT_EQ(SearchCities(db, u"", u"100").size(), 60U);
}

TEST_P(SampleCitiesTest, SearchCitiesFindsNameOrCountryPrefixes) {
  CitiesDatabase db;
  db.Open();
  // "Lon" matches 18 names or countries. The second call shows the limit cutting that same match
  // to 15.
  EXPECT_EQ(SearchCities(db, u"Lon", u"100").size(), 18U);
  EXPECT_EQ(SearchCities(db, u"Lon", u"15").size(), 15U);
  // Every city of Italy, and no city named so.
  EXPECT_EQ(SearchCities(db, u"Ital", u"100").size(), 7U);
  // The apostrophe reaches SQLite as a bound value for the `?` in the statement, so it matches
  // literally and does not end a quoted string.
  EXPECT_EQ(SearchCities(db, u"L'A", u"100"), std::vector<std::u16string>{u"L'Aquila"});
}

TEST_P(SampleCitiesTest, WithoutAConditionEveryCityIsSelected) {
  CitiesDatabase db;
  db.Open();
  CitySortBy sort;
  sort.SORTBY(u"id");
  // A limit is absent here, so leaving out the sort, as the next line does, is allowed and still
  // returns all 60 rows.
  EXPECT_EQ(db.Select(nullptr, &sort, nullptr)->GetCount(), 60U);
  EXPECT_EQ(db.Select(nullptr, nullptr, nullptr)->GetCount(), 60U);
}

// One row of the limit table. `sorted` decides whether an ORDER BY id is passed along with the
// limit.
struct LimitCase {
  const char16_t* limit;
  bool sorted;
  uint32_t rows;  // 0: refused
};

class LimitTest : public CitiesTest, public ::testing::WithParamInterface<LimitCase> {};

// Italy has 7 sample cities. Without a sort only the limit "1" is accepted, and any larger limit
// is refused before the query runs.
TEST_P(LimitTest, ALimitWithoutSortIsOnlyOne) {
  Install(SampleDatabase(SampleVariant::kCitiesOnly));
  CitiesDatabase db;
  db.Open();
  CityCondition code;
  code.SetCondition(u"country", Operator::Equals, u"Italy");
  CitySortBy sort;
  sort.SORTBY(u"id");
  CityLimit limit;
  limit.Set(GetParam().limit);
  // A `rows` value of 0 means Select must throw invalid_argument with exactly this text.
  if (GetParam().rows == 0) {
    try {
      db.Select(&code, GetParam().sorted ? &sort : nullptr, &limit);
      FAIL() << "accepted";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "Don't use a limit without setting a sort order.. it causes undefined results.");
    }
  } else {
    // A limit of "100" returns Italy's 7 rows, since the limit caps the count and never pads it.
    EXPECT_EQ(db.Select(&code, GetParam().sorted ? &sort : nullptr, &limit)->GetCount(), GetParam().rows);
  }
}

// Unsorted "1" is accepted, while unsorted "2" and "15" are refused. Every sorted limit is
// accepted.
INSTANTIATE_TEST_SUITE_P(Limits, LimitTest,
                         ::testing::Values(LimitCase{u"1", false, 1}, LimitCase{u"2", false, 0},
                                           LimitCase{u"15", false, 0}, LimitCase{u"2", true, 2},
                                           LimitCase{u"1", true, 1}, LimitCase{u"100", true, 7}));

// The parts of one Select, any of them left out, and the statement it writes.
struct WrittenSelectCase {
  // Names the test instance through the lambda that closes the instantiation.
  const char* what;
  const char16_t* conditionField;  // null: no condition
  // Used only when conditionField is set.
  Operator::Value op;
  // Also the pattern of the OR-ed country condition.
  const char16_t* value;
  bool orCountry;  // OR country LIKE the same value
  bool sorted;
  const char16_t* limit;  // null: no limit
  // The exact debug text expected, without its trailing "\r\n".
  const char16_t* statement;
  bool runs;  // false: SQLite refuses the statement
};

class WrittenSelectTest : public CitiesTest, public ::testing::WithParamInterface<WrittenSelectCase> {};

TEST_P(WrittenSelectTest, TheStatementGoesToTheDebugOutputBeforeItRuns) {
  const WrittenSelectCase& c = GetParam();
  Install(SampleDatabase(SampleVariant::kCitiesOnly));
  CitiesDatabase db;
  db.Open();
  // Or is handed a shared pointer, so the country condition is made shared.
  auto country = std::make_shared<CityCondition>();
  // When `value` is null the country condition gets "x". It is attached only when orCountry is
  // true, and no case sets orCountry with a null value.
  country->SetCondition(u"country", Operator::Like, c.value == nullptr ? u"x" : c.value);
  CityCondition condition;
  // When no field is given the condition stays unset, and nullptr is passed at the Select call.
  if (c.conditionField != nullptr) condition.SetCondition(c.conditionField, c.op, c.value);
  if (c.orCountry) condition.Or(country);
  CitySortBy sort;
  sort.SORTBY(u"id");
  CityLimit limit;
  if (c.limit != nullptr) limit.Set(c.limit);

  // The capture starts before Select, so the statement text written during the call is recorded.
  ce::DebugOutputCapture debug(true);
  // One lambda lets the no-throw and throw expectations make the identical call.
  const auto select = [&] {
    db.Select(c.conditionField != nullptr ? &condition : nullptr,
              c.sorted ? &sort : nullptr,
              c.limit != nullptr ? &limit : nullptr);
  };
  if (c.runs) {
    EXPECT_NO_THROW(select());
  } else {
    EXPECT_THROW(select(), sqlite3x::database_error);
  }
  // The statement is written before it runs. So the refused case still shows its text, followed by
  // "\r\n".
  EXPECT_EQ(debug.Text(), std::u16string(c.statement) + u"\r\n");
}

// The SearchOfAllCities statement is the one SelectNameOrCountry builds: name condition first,
// then OR country, each with ESCAPE '\'. CityFromCode shows an unsorted limit of "1" being
// written. In RefusedByTheDatabase the non-numeric limit "many" is bound to LIMIT ?, and SQLite
// raises database_error.
INSTANTIATE_TEST_SUITE_P(
    Statements, WrittenSelectTest,
    ::testing::Values(
        WrittenSelectCase{
            "NoParts", nullptr, Operator::Equals, nullptr, false, false, nullptr, u"SELECT id FROM cities", true},
        WrittenSelectCase{"SearchOfAllCities",
                          u"cityName",
                          Operator::Like,
                          u"Lon%",
                          true,
                          true,
                          u"15",
                          u"SELECT id FROM cities WHERE cityName LIKE ? ESCAPE '\\' OR country LIKE ? ESCAPE '\\' "
                          u"ORDER BY id LIMIT ?",
                          true},
        WrittenSelectCase{"CityFromCode",
                          u"accuweatherCode",
                          Operator::Equals,
                          u"EUR|IT|IT007|ROME",
                          false,
                          false,
                          u"1",
                          u"SELECT id FROM cities WHERE accuweatherCode == ? LIMIT ?",
                          true},
        WrittenSelectCase{"RefusedByTheDatabase",
                          nullptr,
                          Operator::Equals,
                          nullptr,
                          false,
                          true,
                          u"many",
                          u"SELECT id FROM cities ORDER BY id LIMIT ?",
                          false}),
    [](const auto& info) { return std::string(info.param.what); });

// Unlike the SQLite refusal above, an unsorted limit of "2" is rejected before any statement is
// written, so the captured debug text stays empty.
TEST_F(CitiesTest, ASelectRefusedBeforeItIsBuiltWritesNoStatement) {
  Install(SampleDatabase(SampleVariant::kCitiesOnly));
  CitiesDatabase db;
  db.Open();
  CityLimit limit;
  limit.Set(u"2");
  ce::DebugOutputCapture debug(true);
  EXPECT_THROW(db.Select(nullptr, nullptr, &limit), std::invalid_argument);
  EXPECT_EQ(debug.Text(), u"");
}

// Letters A to Z over the eight countries: nothing before Brazil, gaps repeat.
const std::vector<uint32_t> kCountryLetters = {0, 0, 1, 1, 1, 1, 3, 3, 4, 4, 4, 4, 4,
                                               4, 4, 4, 4, 4, 5, 5, 6, 6, 6, 6, 6, 6};

// Reads the country letter index at positions 0 to count-1.
std::vector<uint32_t> CountryLetters(const CitiesDatabase& db, uint32_t count) {
  std::vector<uint32_t> index;
  for (uint32_t i = 0; i < count; ++i) index.push_back(db.GetCountryLetterIndex(i));
  return index;
}

// Reads the city letter index at positions 0 to count-1.
std::vector<uint32_t> CityLetters(const CitiesDatabase& db, uint32_t count) {
  std::vector<uint32_t> index;
  for (uint32_t i = 0; i < count; ++i) index.push_back(db.GetCityLetterIndex(i));
  return index;
}

// Each entry is the position of the first country at that letter. A letter with no country repeats
// the previous entry: C gives Canada at 1, D to F stay 1, and G gives Germany at 3. Position 26
// lies past the alphabet and reads 0.
TEST_P(SampleCitiesTest, TheCountryLetterIndexHasAnEntryPerLetter) {
  CitiesDatabase db;
  db.Open();
  EXPECT_EQ(CountryLetters(db, 27), [] {
    auto expected = kCountryLetters;
    expected.push_back(0);  // past the index
    return expected;
  }());
}

// The default alphabet is 26 letters from 'A'. A different pair empties both indexes, and each is
// rebuilt only by its own call.
TEST_P(SampleCitiesTest, ANewAlphabetEmptiesBothIndexesUntilTheyAreBuiltAgain) {
  CitiesDatabase db;
  db.Open();
  // Builds the city index for the UK list.
  db.SearchCitiesInCountry(u"", u"United Kingdom");
  db.SetLetterSearchInfo(26, u'A');  // the same pair: nothing changes
  // Position 2 is 'C', which gives Canada at 1.
  EXPECT_EQ(db.GetCountryLetterIndex(2), 1U);
  // Position 11 is 'L', which gives London at 1 after Edinburgh.
  EXPECT_EQ(db.GetCityLetterIndex(11), 1U);
  // Five letters from 'S': S, T, U, V and W.
  db.SetLetterSearchInfo(5, u'S');
  // After the change the country index reads 0 until it is rebuilt.
  EXPECT_EQ(CountryLetters(db, 3), (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(db.GetCityLetterIndex(11), 0U);
  // Rebuilds the country index with the new alphabet.
  db.GetCountryList();
  // S gives Switzerland at 5 and T repeats it. U gives United Kingdom at 6, and V and W repeat it.
  // Position 5 is past the five letters and reads 0.
  EXPECT_EQ(CountryLetters(db, 6), (std::vector<uint32_t>{5, 5, 6, 6, 6, 0}));
  // The Swiss list sorts as Basel 0 through Zürich 7. S to V have no city before W, so they read
  // 0, W gives Winterthur at 6, and position 5 is past the end.
  db.SearchCitiesInCountry(u"", u"Switzerland");
  // Basel, Bern, Genève, Lausanne, Lugano, Luzern, Winterthur, Zürich: no S, T, U or V.
  EXPECT_EQ(CityLetters(db, 6), (std::vector<uint32_t>{0, 0, 0, 0, 6, 0}));
}

TEST_P(SampleCitiesTest, TheCityLetterIndexFollowsTheLastCountrySearched) {
  CitiesDatabase db;
  db.Open();
  auto cities = db.SearchCitiesInCountry(u"", u"United Kingdom");
  EXPECT_EQ(Names(*cities),
            (std::vector<std::u16string>{u"Edinburgh",
                                         u"London",
                                         u"Londonderry",
                                         u"Long Eaton",
                                         u"Longbridge",
                                         u"Longfield",
                                         u"Longridge",
                                         u"Manchester"}));
  // A to K read 0, since Edinburgh at 0 comes first. L gives London at 1. M gives Manchester at 7,
  // and N to Z repeat that 7.
  std::vector<uint32_t> expected(26, 7);
  for (int letter = 0; letter < 11; ++letter) expected[letter] = 0;
  expected[11] = 1;
  EXPECT_EQ(CityLetters(db, 26), expected);
  // An empty country finds nothing and keeps the index.
  EXPECT_EQ(db.SearchCitiesInCountry(u"", u"")->GetCount(), 0U);
  // A search that finds nothing leaves the earlier city index as it was.
  EXPECT_EQ(CityLetters(db, 26), expected);
}

TEST_P(SampleCitiesTest, DisabledRandomAccessBuildsNoIndex) {
  // With this registry value set, neither index is filled, even after a list has been searched.
  SetDword(u"Weather_DisableRandomAccess", 1);
  CitiesDatabase db;
  db.Open();
  db.SearchCitiesInCountry(u"", u"United Kingdom");
  EXPECT_EQ(CountryLetters(db, 26), std::vector<uint32_t>(26, 0));
  EXPECT_EQ(CityLetters(db, 26), std::vector<uint32_t>(26, 0));
}

// `index` is the country's position in the list, or -1 when none matches.
struct FocusCase {
  const char16_t* focus;  // null: no value
  int32_t index;
};

class FocusTest : public CitiesTest, public ::testing::WithParamInterface<std::tuple<SampleVariant, FocusCase>> {};

TEST_P(FocusTest, FindsTheFocusCountry) {
  Install(SampleDatabase(std::get<0>(GetParam())));
  const FocusCase& focus = std::get<1>(GetParam());
  // A null focus writes no registry value at all, while an empty text writes an empty one.
  if (focus.focus != nullptr) SetFocus(focus.focus);
  CitiesDatabase db;
  db.Open();
  // The expected positions follow kSampleCountries, for example Côte d'Ivoire at 2 and United
  // States at 7, in both files.
  EXPECT_EQ(db.GetFocusIndex(), focus.index);
}

// "'", "%" and the quoted text all give -1, so the focus must equal a whole country name. It is
// not read as a pattern and is not spliced into the statement.
INSTANTIATE_TEST_SUITE_P(
    Countries, FocusTest,
    ::testing::Combine(::testing::Values(SampleVariant::kCitiesOnly, SampleVariant::kWithCountries),
                       ::testing::Values(FocusCase{nullptr, -1}, FocusCase{u"", -1}, FocusCase{u"Atlantis", -1},
                                         FocusCase{u"Brazil", 0}, FocusCase{u"Côte d'Ivoire", 2},
                                         FocusCase{u"Germany", 3}, FocusCase{u"United States", 7}, FocusCase{u"'", -1},
                                         FocusCase{u"%", -1}, FocusCase{u"Germany' OR '1'='1", -1})));

TEST_P(SampleCitiesTest, AnUnknownFocusKeepsTheEarlierOne) {
  SetFocus(u"Germany");
  CitiesDatabase db;
  db.Open();
  // The focus is changed after Open to a name with no country. After the list is fetched, the
  // index stays at Germany's 3.
  SetFocus(u"Atlantis");
  db.GetCountryList();
  EXPECT_EQ(db.GetFocusIndex(), 3);
}

struct InCountryCase {
  const char16_t* text;
  const char16_t* country;
  std::vector<std::u16string> names;
};

class InCountryTest : public CitiesTest,
                      public ::testing::WithParamInterface<std::tuple<SampleVariant, InCountryCase>> {};

TEST_P(InCountryTest, FindsNamesWithoutAccentsAndStates) {
  Install(SampleDatabase(std::get<0>(GetParam())));
  const InCountryCase& search = std::get<1>(GetParam());
  CitiesDatabase db;
  db.Open();
  EXPECT_EQ(Names(*db.SearchCitiesInCountry(search.text, search.country)), search.names);
}

// Accents are stripped from stored names but not from the typed text, so "Montré" finds nothing
// while "Montre" finds Montréal. "Qu" also matches the state. "%", "_" and the double quote match
// literally and find nothing, and the country must match exactly.
INSTANTIATE_TEST_SUITE_P(
    Searches, InCountryTest,
    ::testing::Combine(
        ::testing::Values(SampleVariant::kCitiesOnly, SampleVariant::kWithCountries),
        ::testing::Values(InCountryCase{u"Zur", u"Switzerland", {u"Zürich"}},
                          InCountryCase{u"Montré", u"Canada", {}},  // the typed text keeps its accent
                          InCountryCase{u"Dus", u"Germany", {u"Düsseldorf"}},
                          InCountryCase{u"sao", u"Brazil", {u"São Paulo"}},
                          InCountryCase{u"Montre", u"Canada", {u"Montréal"}},
                          InCountryCase{u"Qu", u"Canada", {u"Longueuil", u"Montréal", u"Québec"}},  // by state
                          InCountryCase{u"London", u"United States", {u"London", u"London"}},
                          InCountryCase{u"Lon", u"Italy", {u"Lonate Pozzolo", u"Lonigo"}},
                          InCountryCase{u"L'", u"Italy", {u"L'Aquila"}}, InCountryCase{u"%", u"Italy", {}},
                          InCountryCase{u"_", u"Italy", {}}, InCountryCase{u"\"", u"Italy", {}},
                          InCountryCase{u"Zur", u"Atlantis", {}}, InCountryCase{u"Abi", u"Côte d'Ivoire", {u"Abidjan"}},
                          InCountryCase{u"Abi", u"Côte d'%", {}})));

TEST_P(SampleCitiesTest, WithoutTheSortTheCitiesComeInIdOrder) {
  // The registry name is spelled as the code reads it. With it set, the cities come in id order,
  // not name order.
  SetDword(u"Weather_DisaleSort", 1);
  CitiesDatabase db;
  db.Open();
  EXPECT_EQ(Names(*db.SearchCitiesInCountry(u"", u"Switzerland")),
            (std::vector<std::u16string>{
                u"Zürich", u"Bern", u"Genève", u"Lausanne", u"Basel", u"Lugano", u"Luzern", u"Winterthur"}));
}

struct CountrySearchCase {
  const char16_t* text;
  std::vector<std::u16string> countries;
};

class CountrySearchTest : public CitiesTest,
                          public ::testing::WithParamInterface<std::tuple<SampleVariant, CountrySearchCase>> {};

TEST_P(CountrySearchTest, FindsCountriesByPrefix) {
  Install(SampleDatabase(std::get<0>(GetParam())));
  CitiesDatabase db;
  db.Open();
  // The focus and the country letter index for 'C' are saved before the search, and checked again
  // after it.
  const int32_t focus = db.GetFocusIndex();
  const uint32_t letterC = db.GetCountryLetterIndex(2);
  EXPECT_EQ(Names(*db.SearchCountries(std::get<1>(GetParam()).text), true), std::get<1>(GetParam()).countries);
  EXPECT_EQ(db.GetFocusIndex(), focus);
  EXPECT_EQ(db.GetCountryLetterIndex(2), letterC);
}

// "united" shows the prefix ignores case. "C" returns Canada and Côte d'Ivoire in list order.
// Wildcards and the quote find nothing.
INSTANTIATE_TEST_SUITE_P(
    Searches, CountrySearchTest,
    ::testing::Combine(::testing::Values(SampleVariant::kCitiesOnly, SampleVariant::kWithCountries),
                       ::testing::Values(CountrySearchCase{u"united", {u"United Kingdom", u"United States"}},
                                         CountrySearchCase{u"Côte d'", {u"Côte d'Ivoire"}},
                                         CountrySearchCase{u"C", {u"Canada", u"Côte d'Ivoire"}},
                                         CountrySearchCase{u"%", {}}, CountrySearchCase{u"_", {}},
                                         CountrySearchCase{u"'", {}}, CountrySearchCase{u"Atl", {}})));

TEST_P(SampleCitiesTest, AskingTwiceForAPositionGivesTheSameCity) {
  CitiesDatabase db;
  db.Open();
  auto result = db.SearchCitiesInCountry(u"", u"Germany");
  City* first = result->GetItem(2);
  // Asking again for position 2 returns the same City pointer, while position 1 returns a
  // different one.
  EXPECT_EQ(result->GetItem(2), first);
  EXPECT_NE(result->GetItem(1), first);
  // The sample's provider codes begin with "TST".
  EXPECT_EQ(first->accuweatherCode.view().substr(0, 3), u"TST");
  EXPECT_EQ(first->country.view(), u"Germany");
}

// The cities a change would add or take away: the database keeps neither
// the city nor the change.
struct ReadOnlyCase {
  const char* what;
  // Either CitiesDatabase::Insert or CitiesDatabase::Delete, called through the member pointer.
  Velora::database::DatabaseOperationResult::Value (CitiesDatabase::*change)(std::shared_ptr<City>);
  // When false, the city is given an id and code that no row has.
  bool known;  // the city is one of the file's
};

class ReadOnlyTest : public CitiesTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

// The cities whose provider code is the city's.
size_t CitiesWithCode(CitiesDatabase& db, const City& city) {
  // The limit "1" needs no sort (see LimitTest), so the count can only be 0 or 1.
  CityCondition code;
  code.SetCondition(u"accuweatherCode", Operator::Equals, city.accuweatherCode);
  CityLimit one;
  one.Set(u"1");
  return db.Select(&code, nullptr, &one)->GetCount();
}

TEST_P(ReadOnlyTest, AChangeIsRefusedAndTheCityLetGo) {
  Install(SampleDatabase(SampleVariant::kCitiesOnly));
  CitiesDatabase db;
  db.Open();
  // A copy of the first German city, so the search result itself is not the object handed over.
  auto city = std::make_shared<City>(*db.SearchCitiesInCountry(u"", u"Germany")->GetItem(0));
  if (!GetParam().known) {
    city->id = 9999;
    city->accuweatherCode = u"NEW|CODE";
  }
  // Kept because `city` is moved into the call.
  const City copy = *city;
  // Expires only if the database keeps no reference to the city after the call.
  const std::weak_ptr<City> held = city;

  // Both Insert and Delete return InvalidOperation, for a known city and for an unknown one.
  EXPECT_EQ((db.*GetParam().change)(std::move(city)), Velora::database::DatabaseOperationResult::InvalidOperation);
  EXPECT_TRUE(held.expired());
  // A known city is still found once and an unknown one not at all, so nothing was added or
  // removed.
  EXPECT_EQ(CitiesWithCode(db, copy), GetParam().known ? 1U : 0U);
  EXPECT_EQ(db.Select(nullptr, nullptr, nullptr)->GetCount(), 60U);
}

// CaseName replaces every non-alphanumeric character of `what` with '_' to form the test name.
INSTANTIATE_TEST_SUITE_P(Changes, ReadOnlyTest,
                         ::testing::Values(ReadOnlyCase{"insert a new city", &CitiesDatabase::Insert, false},
                                           ReadOnlyCase{"insert a known city", &CitiesDatabase::Insert, true},
                                           ReadOnlyCase{"delete a known city", &CitiesDatabase::Delete, true},
                                           ReadOnlyCase{"delete an unknown city", &CitiesDatabase::Delete, false}),
                         CaseName<::testing::TestParamInfo<ReadOnlyCase>>);

// The SampleCitiesTest constructor installs the file named by the parameter, so every
// SampleCitiesTest test runs once on each sample file.
INSTANTIATE_TEST_SUITE_P(Variants, SampleCitiesTest,
                         ::testing::Values(SampleVariant::kCitiesOnly, SampleVariant::kWithCountries), VariantName);

}  // namespace
}  // namespace velora::testing
