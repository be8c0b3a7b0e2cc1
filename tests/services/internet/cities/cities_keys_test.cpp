// Searches answered from the connection's key table find what the file's own
// statements find, row for row and in the same order, or fail as they fail:
// on a file of awkward rows (case, accents, wildcards and quotes in names,
// NULLs, a NUL inside a name, names the collation cannot tell apart, a name
// too long to map) and enough "L" names that the search of all cities walks
// the table rather than collecting its matches.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/database_error.h"
#include "foundation/sqlite3x/reader.h"
#include "services/internet/cities/cities_sql_functions.h"
#include "services/internet/cities/letter_index.h"
#include "tests/services/internet/cities/cities_fixture.h"

namespace velora::testing {
namespace {

using Velora::Services::CitiesDatabase::CityIds;

// The ids a search finds, or the text of its failure.
struct Outcome {
  std::vector<int64_t> ids;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << (outcome.error.empty() ? "ids" : "error \"" + outcome.error + "\"") << " [";
  for (const int64_t id : outcome.ids) *out << id << " ";
  *out << "]";
}

template <class Search>
Outcome Attempt(Search search) {
  Outcome outcome;
  try {
    outcome.ids = search();
  } catch (const sqlite3x::database_error& error) {
    outcome.error = error.what();
  }
  return outcome;
}

template <class Result>
std::vector<int64_t> Ids(Result& result) {
  std::vector<int64_t> ids;
  for (uint32_t i = 0; i < result.GetCount(); ++i) ids.push_back(result.GetItem(i)->id);
  return ids;
}

Velora::string Text(const std::u16string& text) {
  return Velora::string(text.c_str(), static_cast<int32_t>(text.size()));
}

const std::u16string kNul(1, u'\0');

// Typed texts: case, accents, wildcards and the escape, a quote, a pair of
// surrogates, U+FFFD and a NUL, which the keys leave to the file.
const std::vector<std::u16string> kTexts = {
    u"",       u"l", u"L",  u"lo", u"LON", u"lü",  u"Lu", u"Ł",     u"a%", u"a_",     u"a\\",
    u"%",      u"_", u"O'", u"Z",  u"zu",  u"Spr", u"s",  u"Lower", u"𝔏",  u"\uFFFD", u"Lo" + kNul + u"x",
    u"Lgen00", u"x"};

const std::vector<std::u16string> kCountries = {u"Edge", u"Genland", u"Huge", u"", u"edge", u"Nowhere"};

class CityKeysTest : public CitiesTest {
 protected:
  CityKeysTest() {
    Write({u"PRAGMA encoding = 'UTF-16le';",
           u"CREATE TABLE cities(id INTEGER PRIMARY KEY, cityName TEXT, state TEXT, country TEXT, accuweatherCode "
           u"TEXT, latitude TEXT, longitude TEXT);",
           u"INSERT INTO cities(id, cityName, state, country) VALUES (1, 'London', 'Ontario', 'Edge'), (2, 'london', "
           u"NULL, 'Edge'), (3, 'LONDON', 'Lower Saxony', 'Edge'), (4, 'Łódź', NULL, 'Edge'), (5, 'Lüneburg', "
           u"'Lower Saxony', 'Edge'), (6, 'Ångström', NULL, 'Edge'), (7, 'Angstrom', NULL, 'Edge'), (8, 'a%b', NULL, "
           u"'Edge'), (9, 'a_b', NULL, 'Edge'), (10, 'a\\b', NULL, 'Edge'), (11, 'axb', NULL, 'Edge'), (12, "
           u"'O''Hara', NULL, 'Edge'), (13, NULL, 'Lower Saxony', 'Edge'), (14, '', NULL, 'Edge'), (15, "
           u"'Springfield', 'Illinois', 'Edge'), (16, 'Springfield', 'Massachusetts', 'Edge'), (17, 'Zürich', NULL, "
           u"'Edge'), (18, 'Zurich', NULL, 'Edge'), (19, '𝔏ondon', NULL, 'Edge'), (20, 'Lu', NULL, NULL), (21, "
           u"'Lu', NULL, ''), (22, 'Lo', NULL, 'Edge'), (23, 'sanct', NULL, 'Edge');",
           // A NUL inside a name: LIKE and the mapping read up to it.
           u"INSERT INTO cities(id, cityName, country) VALUES (24, 'Lo' || char(0) || 'x', 'Edge');",
           // Two names the collation cuts to the same first 255 bytes.
           u"INSERT INTO cities(id, cityName, country) VALUES (25, printf('%.130c', 'M') || 'b', 'Edge'), (26, "
           u"printf('%.130c', 'M') || 'a', 'Edge');",
           // A name the accent-free mapping refuses fails every search of its country.
           u"INSERT INTO cities(id, cityName, country) VALUES (27, printf('%.600c', 'L'), 'Huge'), (28, 'Lima', "
           u"'Huge');",
           // More "L" names than the search of all cities collects.
           u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) INSERT INTO "
           u"cities(id, cityName, state, country) SELECT 100 + i, printf('Lgen%04d', (i * 7) % 1500), "
           u"printf('S%d', i % 3), 'Genland' FROM n;"});
    reference_.open_read_only(ce::Utf8ToUtf16(File().string()).c_str());
    Velora::Services::CitiesDatabase::RegisterStripDiacritics(reference_.db());
    Velora::Services::CitiesDatabase::RegisterSortCollation(reference_.db(),
                                                            Velora::Services::CitiesDatabase::DeviceCollationLocale());
  }

  // The statement run on the file, its values bound in order.
  Outcome Reference(const char16_t* sql, const std::vector<Velora::string>& values) {
    return Attempt([&] {
      sqlite3x::command query(reference_, sql);
      for (size_t at = 0; at < values.size(); ++at) query.bind(static_cast<int>(at + 1), values[at]);
      std::vector<int64_t> ids;
      sqlite3x::reader rows = query.execute_reader();
      while (rows.read()) ids.push_back(rows.get_int64(0));
      return ids;
    });
  }

  sqlite3x::connection reference_;
};

TEST_F(CityKeysTest, SearchesInACountryFindWhatTheFileFinds) {
  for (const bool sorted : {true, false}) {
    SetDword(u"Weather_DisaleSort", sorted ? 0 : 1);
    CitiesDatabase db;
    db.Open();
    const char16_t* sql =
        sorted ? u"SELECT id FROM cities WHERE country = ? AND (stripdiacritics(cityName) LIKE ? ESCAPE '\\' OR "
                 u"state LIKE ? ESCAPE '\\') order by cityName collate sort;"
               : u"SELECT id FROM cities WHERE country = ? AND (stripdiacritics(cityName) LIKE ? ESCAPE '\\' OR "
                 u"state LIKE ? ESCAPE '\\');";
    for (const std::u16string& country : kCountries) {
      for (const std::u16string& text : kTexts) {
        const Velora::string pattern = LikePrefix(Text(text));
        EXPECT_EQ(Attempt([&] { return Ids(*db.SearchCitiesInCountry(Text(text), Text(country))); }),
                  Reference(sql, {Text(country), pattern, pattern}))
            << (sorted ? "sorted, " : "unsorted, ") << "text \"" << ce::Utf16ToUtf8(text) << "\" in \""
            << ce::Utf16ToUtf8(country) << "\"";
      }
    }
  }
}

TEST_F(CityKeysTest, SearchesOfAllCitiesFindWhatTheFileFinds) {
  CitiesDatabase db;
  db.Open();
  const char16_t* sql =
      u"SELECT id FROM cities WHERE cityName LIKE ? ESCAPE '\\' OR country LIKE ? ESCAPE '\\' ORDER BY id LIMIT ?";
  std::vector<std::u16string> patterns;
  for (const std::u16string& text : kTexts) patterns.emplace_back(LikePrefix(Text(text)).view());
  // Patterns of other shapes than a prefix, which the file answers.
  for (const char16_t* pattern : {u"L_n%", u"%on%", u"London", u"Lon\\", u"Lo%%", u"lgen1%"}) {
    patterns.emplace_back(pattern);
  }
  for (const std::u16string& pattern : patterns) {
    for (const char16_t* limit : {u"15", u"0", u"2000", u"015"}) {
      EXPECT_EQ(Attempt([&] { return Ids(*SelectNameOrCountry(db, Text(pattern), limit)); }),
                Reference(sql, {Text(pattern), Text(pattern), Velora::string(limit)}))
          << "pattern \"" << ce::Utf16ToUtf8(pattern) << "\" limit " << ce::Utf16ToUtf8(limit);
    }
  }
}

// A single condition on the name is answered from the keys too.
TEST_F(CityKeysTest, ASingleConditionOnTheNameFindsWhatTheFileFinds) {
  CitiesDatabase db;
  db.Open();
  for (const std::u16string& text : kTexts) {
    CityCondition name;
    name.SetCondition(u"cityName", Operator::Like, LikePrefix(Text(text)));
    CitySortBy sort;
    sort.SORTBY(u"id");
    CityLimit rows;
    rows.Set(u"1100");
    EXPECT_EQ(Attempt([&] { return Ids(*db.Select(&name, &sort, &rows)); }),
              Reference(u"SELECT id FROM cities WHERE cityName LIKE ? ESCAPE '\\' ORDER BY id LIMIT 1100",
                        {LikePrefix(Text(text))}))
        << ce::Utf16ToUtf8(text);
  }
}

// Letters of three alphabets, one beginning with the wildcards and the
// escape, one of accented capitals: the city letter index from the keys is
// the one the file's statement gives.
TEST_F(CityKeysTest, CityLetterIndexesAreTheFilesOnes) {
  struct Alphabet {
    int32_t count;
    int32_t first;
  };
  for (const Alphabet alphabet : {Alphabet{26, u'A'}, Alphabet{70, u'$'}, Alphabet{40, u'À'}}) {
    for (const std::u16string& country : {std::u16string(u"Edge"), std::u16string(u"Genland")}) {
      CitiesDatabase db;
      db.Open();
      db.SetLetterSearchInfo(alphabet.count, alphabet.first);
      auto cities = db.SearchCitiesInCountry(u"", Text(country));
      const CityIds list = Ids(*cities);
      const Velora::string scope = Text(country);
      Velora::Services::CitiesDatabase::LikeLetterSearch file(
          reference_,
          u"Select id FROM cities WHERE country = ? and cityName like ? ESCAPE '\\' order by cityName limit 1",
          &scope);
      const std::vector<uint32_t> expected = Velora::Services::CitiesDatabase::BuildLetterIndex(
          [&file](char16_t letter) { return file.FirstOf(letter); }, list, alphabet.count, alphabet.first);
      std::vector<uint32_t> index;
      for (int32_t i = 0; i < alphabet.count; ++i) index.push_back(db.GetCityLetterIndex(static_cast<uint32_t>(i)));
      EXPECT_EQ(index, expected) << ce::Utf16ToUtf8(country) << " from " << alphabet.first;
    }
  }
}

// A file whose cities table lacks a column the keys read fails as the file's
// own statements fail.
TEST_F(CitiesTest, AFileTheKeysCannotBeMadeFromFailsAsBefore) {
  Write({u"CREATE TABLE cities(id INTEGER PRIMARY KEY, cityName TEXT, country TEXT);",
         u"INSERT INTO cities VALUES (1, 'London', 'Edge');"});
  CitiesDatabase db;
  try {
    db.Open();
    FAIL() << "nothing thrown";
  } catch (const sqlite3x::database_error& error) {
    EXPECT_STREQ(error.what(), "no such column: state");
  }
}

}  // namespace
}  // namespace velora::testing
