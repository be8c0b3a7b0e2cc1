// Text columns read as UTF-16 answer what SQLite itself converts, for every
// kind of stored text: ASCII, two-, three- and four-byte sequences, empty,
// NULL, and bytes that are not strict UTF-8, which SQLite still answers.
#include <gtest/gtest.h>

#include <string>

#include "platform/ce/sqlite_connection.h"
#include "tests/support/device_fixture.h"

namespace {

// One case per stored value: `bytes` is bound as given, and when `null` is set the row stores SQL
// NULL instead and `bytes` is ignored.
struct StoredText {
  const char* name;
  std::string bytes;
  bool null = false;
};

// Each test gets its own database, text.db, in the device folder the fixture supplies.
class SqliteTextTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<StoredText> {
 protected:
  ce::sqlite::Connection db_{device_.path() / "text.db"};
};

// The expected answer is taken from SQLite's own UTF-16 conversion on a separate raw statement, so
// the test checks only that ColumnText16 agrees with it, including for byte strings that are not
// strict UTF-8.
TEST_P(SqliteTextTest, ReadsAsSqliteConvertsIt) {
  ASSERT_EQ(db_.Execute("CREATE TABLE texts(value TEXT)"), SQLITE_OK);
  // The NULL case puts NULL in the SQL text itself, so there is nothing to bind.
  auto insert = db_.Prepare(GetParam().null ? "INSERT INTO texts VALUES (NULL)" : "INSERT INTO texts VALUES (?1)");
  if (!GetParam().null) insert.Bind(1, std::string_view(GetParam().bytes));
  ASSERT_EQ(insert.Step(), SQLITE_DONE);

  // SQLite's own conversion, on a statement of its own.
  sqlite3_stmt* raw = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db_.get(), "SELECT value FROM texts", -1, &raw, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
  // sqlite3_column_text16 answers a null pointer for a NULL column, which is turned into an empty
  // string. The NULL case therefore expects ColumnText16 to give empty as well.
  const auto* units = static_cast<const char16_t*>(sqlite3_column_text16(raw, 0));
  // sqlite3_column_bytes16 counts bytes, so it is halved to get code units: 10 bytes give 5
  // char16_t.
  const std::u16string expected =
      units == nullptr ? std::u16string() : std::u16string(units, sqlite3_column_bytes16(raw, 0) / 2);
  // The raw statement is finalized before the wrapper reads the same row, since nothing else owns
  // it.
  sqlite3_finalize(raw);

  auto read = db_.Prepare("SELECT value FROM texts");
  ASSERT_EQ(read.Step(), SQLITE_ROW);
  EXPECT_EQ(read.ColumnText16(0), expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, SqliteTextTest,
                         ::testing::Values(StoredText{"Ascii", "Sender 12"},
                                           StoredText{"TwoByte",
                                                      "Gr\xC3\xBC\xC3\x9F"
                                                      "e"},
                                           StoredText{"ThreeByte", "\xE2\x82\xAC 5"},
                                           StoredText{"FourByte", "\xF0\x9F\x98\x80!"}, StoredText{"Empty", ""},
                                           StoredText{"Null", "", true}, StoredText{"CutSequence", "ab\xC3"},
                                           StoredText{"LoneContinuation", "a\x80z"}, StoredText{"Overlong", "\xC0\xAF"},
                                           StoredText{"EncodedSurrogate", "\xED\xA0\x80x"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
