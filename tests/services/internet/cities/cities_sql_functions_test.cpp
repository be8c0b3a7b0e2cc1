// The accent-free function and the device's collation, as SQL sees them on a
// connection of their own.
#include <gtest/gtest.h>

#include <string>

#include "foundation/io/registry_key.h"
#include "foundation/sqlite3x/command.h"
#include "foundation/sqlite3x/connection.h"
#include "foundation/sqlite3x/database_error.h"
#include "foundation/sqlite3x/reader.h"
#include "platform/ce/system_language.h"
#include "services/internet/cities/cities_sql_functions.h"
#include "tests/services/internet/cities/cities_fixture.h"

namespace velora::testing {
namespace {

using Velora::Services::CitiesDatabase::DeviceCollationLocale;
using Velora::Services::CitiesDatabase::RegisterSortCollation;
using Velora::Services::CitiesDatabase::RegisterStripDiacritics;

// The length is passed explicitly, so a text with an embedded NUL is bound whole instead of
// stopping at the first NUL.
Velora::string Text(const std::u16string& text) {
  return Velora::string(text.c_str(), static_cast<int32_t>(text.size()));
}

struct StripCase {
  const char* what;
  std::u16string input;
  std::u16string expected;
};

class StripDiacriticsTest : public ::testing::TestWithParam<StripCase> {};

// Each case gets a fresh in-memory connection with only stripdiacritics registered. It binds the
// input and reads back one mapped value.
TEST_P(StripDiacriticsTest, MapsTheText) {
  sqlite3x::connection db;
  db.open(u":memory:");
  RegisterStripDiacritics(db.db());
  sqlite3x::command query(db, u"SELECT stripdiacritics(?);");
  query.bind(1, Text(GetParam().input));
  sqlite3x::reader row = query.execute_reader();
  ASSERT_TRUE(row.read());
  EXPECT_EQ(row.get_string16(0).view(), GetParam().expected);
}

// The stroked Ł stays because it has no separate mark to drop, while a decomposed ü loses its
// combining mark. Hangul comes back composed and a surrogate pair is kept whole. The mapping stops
// at a NUL. A text of 511 units plus its terminator fits in 512.
INSTANTIATE_TEST_SUITE_P(
    Texts, StripDiacriticsTest,
    ::testing::Values(StripCase{"umlaut", u"Zürich", u"Zurich"}, StripCase{"tilde", u"São Paulo", u"Sao Paulo"},
                      StripCase{"acute", u"Montréal", u"Montreal"},
                      StripCase{"apostrophe kept", u"Côte d'Ivoire", u"Cote d'Ivoire"},
                      StripCase{"decomposed input", u"Du\u0308sseldorf", u"Dusseldorf"},
                      StripCase{"stroke is no mark", u"Łódź", u"Łodz"},
                      StripCase{"hangul recomposed", u"\uD55C\uAD6D", u"\uD55C\uAD6D"},
                      StripCase{"surrogate pair kept", u"a\U0001F600b", u"a\U0001F600b"}, StripCase{"empty", u"", u""},
                      StripCase{"ends at a NUL", std::u16string(u"ab\0cd", 5), u"ab"},
                      StripCase{"511 units fit", std::u16string(511, u'é'), std::u16string(511, u'e')},
                      StripCase{"511 ASCII units fit", std::u16string(511, u'a'), std::u16string(511, u'a')}),
    CaseName<::testing::TestParamInfo<StripCase>>);

// A NULL argument returns an empty value of type text rather than NULL, so the query gives
// "text:".
TEST(StripDiacriticsNull, GivesTheEmptyText) {
  sqlite3x::connection db;
  db.open(u":memory:");
  RegisterStripDiacritics(db.db());
  sqlite3x::command query(db, u"SELECT typeof(stripdiacritics(NULL)) || ':' || stripdiacritics(NULL);");
  sqlite3x::reader row = query.execute_reader();
  ASSERT_TRUE(row.read());
  EXPECT_EQ(row.get_string16(0).view(), u"text:");
}

// The mapped text and its terminator must fit 512 units.
class StripDiacriticsTooBigTest : public ::testing::TestWithParam<std::u16string> {};

// The error may come while the reader is made or on its first read, and the try covers both. The
// code checked is SQLite's SQLITE_TOOBIG.
TEST_P(StripDiacriticsTooBigTest, FailsTheStatement) {
  sqlite3x::connection db;
  db.open(u":memory:");
  RegisterStripDiacritics(db.db());
  sqlite3x::command query(db, u"SELECT stripdiacritics(?);");
  query.bind(1, Text(GetParam()));
  try {
    sqlite3x::reader row = query.execute_reader();
    row.read();
    FAIL() << "no error";
  } catch (const sqlite3x::database_error& error) {
    EXPECT_EQ(error.code(), SQLITE_TOOBIG);
  }
}

// ASCII and accented texts take different ways through the mapping.
INSTANTIATE_TEST_SUITE_P(Lengths, StripDiacriticsTooBigTest,
                         ::testing::Values(std::u16string(512, u'a'), std::u16string(513, u'a'),
                                           std::u16string(4000, u'a'), std::u16string(512, u'é'),
                                           std::u16string(511, u'a') + u"é"));

// "expected" is -1, 0 or 1, the same values the CASE in the query produces.
struct SortCase {
  const char* what;
  std::string locale;
  std::u16string a;
  std::u16string b;
  int expected;
};

class SortCollationTest : public ::testing::TestWithParam<SortCase> {};

// The CASE turns the collation's answer into -1, 0 or 1, with each bound value used twice through
// ?1 and ?2. The locale passed at registration decides the order.
TEST_P(SortCollationTest, Compares) {
  sqlite3x::connection db;
  db.open(u":memory:");
  RegisterSortCollation(db.db(), GetParam().locale);
  sqlite3x::command query(
      db, u"SELECT CASE WHEN ?1 = ?2 COLLATE sort THEN 0 WHEN ?1 < ?2 COLLATE sort THEN -1 ELSE 1 END;");
  query.bind(1, Text(GetParam().a));
  query.bind(2, Text(GetParam().b));
  EXPECT_EQ(query.execute_int64().value, GetParam().expected);
}

// 126 units take 252 bytes and 127 units take 254 bytes, which puts the units that follow right at
// the 255-byte edge of the comparison.
const std::u16string k126(126, u'x');
const std::u16string k127(127, u'x');

INSTANTIATE_TEST_SUITE_P(
    Pairs, SortCollationTest,
    ::testing::Values(SortCase{"case before letters", "en_US", u"a", u"B", -1},
                      SortCase{"accent before next letter", "en_US", u"é", u"f", -1},
                      SortCase{"accent after plain", "en_US", u"Zürich", u"Zurich", 1},
                      SortCase{"equal", "en_US", u"Bern", u"Bern", 0},
                      SortCase{"space before letters", "en_US", u"Long Eaton", u"Longbridge", -1},
                      SortCase{"german o umlaut before z", "de_DE", u"ö", u"z", -1},
                      SortCase{"swedish o umlaut after z", "sv_SE", u"ö", u"z", 1},
                      SortCase{"differs in byte 254", "en_US", k126 + u"ab", k126 + u"ac", -1},
                      SortCase{"differs after byte 255", "en_US", k127 + u"ab", k127 + u"ac", 0},
                      SortCase{"128th unit keeps its low byte", "en_US", k127 + u"\u0141", k127 + u"\u0241", 0},
                      SortCase{"128th unit low bytes differ", "en_US", k127 + u"a", k127 + u"b", -1},
                      SortCase{"ends at a NUL", "en_US", std::u16string(u"ab\0z", 4), u"ab", 0}),
    CaseName<::testing::TestParamInfo<SortCase>>);

// A system language id and the collation locale expected for it.
struct LocaleCase {
  uint32_t language;
  const char* locale;
};

class DeviceCollationLocaleTest : public DeviceTest, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(DeviceCollationLocaleTest, FollowsTheSystemLanguage) {
  // The language id is written into the registry value that DeviceCollationLocale reads.
  RegistryKey(HKEY_LOCAL_MACHINE, kSystemLanguageKey).WriteDword(kSystemLanguageValue, GetParam().language);
  EXPECT_EQ(DeviceCollationLocale(), GetParam().locale);
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceCollationLocaleTest,
                         ::testing::Values(LocaleCase{0x0409, "en_US"}, LocaleCase{0x0407, "de_DE"},
                                           LocaleCase{0x041D, "sv_SE"}, LocaleCase{0x040C, "fr_FR"}));

// With no language written, the locale falls back to "en_US".
TEST_F(DeviceTest, WithoutASystemLanguageTheCollationIsAmericanEnglish) { EXPECT_EQ(DeviceCollationLocale(), "en_US"); }

}  // namespace
}  // namespace velora::testing
