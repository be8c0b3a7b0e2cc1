// Ordinary values find the same rows as statements with the values written
// into their text would, on both sample files: binding them changes nothing
// but what an unusual value can do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/reader.h"
#include "services/internet/cities/cities_sql_functions.h"
#include "services/internet/cities/city_query.h"
#include "tests/services/internet/cities/cities_fixture.h"

namespace velora::testing {
namespace {

// The empty text matches every name. Texts such as "Zur" and "Sao" check that accented names are
// found by their plain spelling. None of the texts holds a quote, % or _, so the statements
// written below stay valid and mean the same.
const char16_t* const kTexts[] = {u"", u"L", u"Lon", u"Zur", u"Sao", u"Mont", u"B", u"Uni", u"Qu"};
// The fixture opens the same sample file read-only on its own connection and registers
// stripdiacritics and the "en_US" sort collation. The handwritten statements can then use both
// functions just as the cities code does.
class WrittenStatementTest : public SampleCitiesTest {
 protected:
  WrittenStatementTest() {
    db_.open_read_only(ce::Utf8ToUtf16(File().string()).c_str());
    Velora::Services::CitiesDatabase::RegisterStripDiacritics(db_.db());
    Velora::Services::CitiesDatabase::RegisterSortCollation(db_.db(), "en_US");
  }

  // The first column of every row of the statement, as written.
  std::vector<std::u16string> Column(const std::u16string& sql) {
    std::vector<std::u16string> values;
    // The statement is run as written, with nothing bound.
    sqlite3x::command query(db_, Velora::string(sql.c_str(), static_cast<int32_t>(sql.size())));
    sqlite3x::reader rows = query.execute_reader();
    while (rows.read()) values.emplace_back(rows.get_string16(0).view());
    return values;
  }

  // The ids of a result, as text.
  template <class Result>
  static std::vector<std::u16string> Ids(Result& result) {
    std::vector<std::u16string> ids;
    for (uint32_t i = 0; i < result.GetCount(); ++i) {
      // Ids are turned into text so they compare directly with the strings Column returns.
      const std::string id = std::to_string(result.GetItem(i)->id);
      ids.emplace_back(id.begin(), id.end());
    }
    return ids;
  }

  sqlite3x::connection db_;
};

TEST_P(WrittenStatementTest, SearchesOfCitiesInACountry) {
  CitiesDatabase db;
  db.Open();
  for (const std::u16string& country : kSampleCountries) {
    std::u16string quoted(country);
    // Every single quote is doubled for the SQL literal, so "Côte d'Ivoire" becomes "Côte
    // d''Ivoire". After an insert at "at", the original quote sits at at + 1, so the next search
    // starts at at + 2 to skip the pair.
    for (size_t at = quoted.find(u'\''); at != std::u16string::npos; at = quoted.find(u'\'', at + 2)) {
      quoted.insert(at, 1, u'\'');
    }
    for (const char16_t* text : kTexts) {
      const std::u16string t(text);
      auto result = db.SearchCitiesInCountry(text, Velora::string(country.c_str()));
      EXPECT_EQ(
          Ids(*result),
          Column(u"SELECT id FROM cities WHERE country = '" + quoted + u"' AND (stripdiacritics(cityName) LIKE '" + t +
                 u"%' OR state LIKE '" + t + u"%') order by cityName collate sort;"))
          << "text " << ce::Utf16ToUtf8(t) << " in " << ce::Utf16ToUtf8(quoted);
    }
  }
}

TEST_P(WrittenStatementTest, SearchesOfAllCities) {
  CitiesDatabase db;
  db.Open();
  for (const char16_t* text : kTexts) {
    const std::u16string t(text);
    // The limit of 15 matches the LIMIT 15 in the written statement, and both sort by id, so the
    // two orders line up.
    auto result = SearchAllCities(db, text, u"15");
    EXPECT_EQ(Ids(*result),
              Column(u"SELECT id FROM cities WHERE cityName LIKE \"" + t + u"%\" OR country LIKE \"" + t +
                     u"%\" ORDER BY id LIMIT 15"))
        << ce::Utf16ToUtf8(t);
  }
}

TEST_P(WrittenStatementTest, SearchesOfCountries) {
  CitiesDatabase db;
  db.Open();
  for (const char16_t* text : kTexts) {
    const std::u16string t(text);
    auto result = db.SearchCountries(text);
    std::vector<std::u16string> names = Names(*result, true);
    EXPECT_EQ(names, Column(u"SELECT country FROM cities WHERE country LIKE '" + t + u"%' GROUP BY country;"))
        << ce::Utf16ToUtf8(t);
  }
}

// Every test runs once on each sample file.
INSTANTIATE_TEST_SUITE_P(Variants, WrittenStatementTest,
                         ::testing::Values(SampleVariant::kCitiesOnly, SampleVariant::kWithCountries), VariantName);

}  // namespace
}  // namespace velora::testing
