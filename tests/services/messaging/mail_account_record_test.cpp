// The record of the ready-made accounts under the product's key, and the
// move of a record that an earlier version left under its old key.
#include "services/messaging/mail_account_record.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"

namespace {

using RecordValues = std::map<std::u16string, std::u16string>;

// The record's current key and the old key it may be moved from, both under the current user.
constexpr char16_t kProductRecord[] = u"Software\\Zeq\\Velora\\MailAccounts";
constexpr char16_t kOldRecord[] = u"Software\\Velora\\MailAccounts";

// Every text value under the key; nullopt when there is no key.
std::optional<RecordValues> TextsUnder(const char16_t* key) {
  // The key is opened only to learn whether it exists. An existing key with no values gives an
  // empty map, which the cases tell apart from nullopt.
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
  RegCloseKey(opened);
  RecordValues values;
  for (const std::u16string& name : ce::RegistryValueNames(HKEY_CURRENT_USER, key)) {
    std::u16string text;
    // A value that cannot be read as a string, such as a number, is left out, so the map alone
    // cannot show that a number did not move.
    if (SUCCEEDED(ce::RegistryReadString(HKEY_CURRENT_USER, key, name.c_str(), &text))) values[name] = text;
  }
  return values;
}

// The key is made even without values.
void WriteUnder(const char16_t* key, const RecordValues& values) {
  // Creating the key outright lets a case have an old key with no values at all.
  HKEY made = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, 0, nullptr, &made, nullptr), ERROR_SUCCESS);
  RegCloseKey(made);
  for (const auto& [name, text] : values) {
    // An ASSERT here returns from this helper only; the test goes on but is marked failed.
    ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, key, name.c_str(), text.c_str()), S_OK);
  }
}

using MailAccountRecordTest = velora::testing::DeviceTest;

TEST_F(MailAccountRecordTest, TheRecordIsKeptUnderTheProductsKey) {
  const auto gmail = Velora::database::ProviderSettings(Velora::database::MailProvider::Gmail);
  ASSERT_TRUE(gmail.has_value());
  // Nothing is recorded yet, so the read gives an empty string.
  EXPECT_EQ(Velora::database::ReadMailAccountRecord(*gmail).view(), u"");
  Velora::database::WriteMailAccountRecord(*gmail, Velora::string(u"Gmail 0"));
  // The value is named after the provider settings' name and holds the text as written; the old
  // key is never made.
  EXPECT_EQ(TextsUnder(kProductRecord), (RecordValues{{u"Gmail", u"Gmail 0"}}));
  EXPECT_EQ(Velora::database::ReadMailAccountRecord(*gmail).view(), u"Gmail 0");
  EXPECT_EQ(TextsUnder(kOldRecord), std::nullopt);
}

struct RecordMoveCase {
  const char* label;
  std::optional<RecordValues> old;      // before; nullopt: no old key
  std::optional<RecordValues> product;  // before; nullopt: no record yet
  std::optional<RecordValues> after;    // the record afterwards
};

class RecordMoveTest : public MailAccountRecordTest, public ::testing::WithParamInterface<RecordMoveCase> {};

TEST_P(RecordMoveTest, AnOldRecordMovesOnceWithoutOverwritingTheRecord) {
  if (GetParam().old) WriteUnder(kOldRecord, *GetParam().old);
  if (GetParam().product) WriteUnder(kProductRecord, *GetParam().product);
  Velora::database::MoveEarlierMailAccountRecord();
  // The record ends as after says, whatever it held before, and the old key is gone even when
  // nothing was moved from it.
  EXPECT_EQ(TextsUnder(kProductRecord), GetParam().after);
  EXPECT_EQ(TextsUnder(kOldRecord), std::nullopt);
  // A second start finds nothing left to move.
  Velora::database::MoveEarlierMailAccountRecord();
  EXPECT_EQ(TextsUnder(kProductRecord), GetParam().after);
}

// With no keys at all, the move makes no record. When there is no record, every text moves, the
// empty one included. A value already in the record wins: Gmail stays empty rather than taking
// "Gmail 3", while Pellam, absent from the record, moves in. An empty old key is removed and
// leaves the record untouched.
INSTANTIATE_TEST_SUITE_P(Cases, RecordMoveTest,
                         ::testing::Values(RecordMoveCase{"NothingToMove", std::nullopt, std::nullopt, std::nullopt},
                                           RecordMoveCase{"AllProviders",
                                                          RecordValues{{u"Gmail", u"Gmail"},
                                                                       {u"GoogleMail", u""},
                                                                       {u"Pellam", u"Correo Pellam 2"},
                                                                       {u"Pellam_es", u"Correo Pellam"}},
                                                          std::nullopt,
                                                          RecordValues{{u"Gmail", u"Gmail"},
                                                                       {u"GoogleMail", u""},
                                                                       {u"Pellam", u"Correo Pellam 2"},
                                                                       {u"Pellam_es", u"Correo Pellam"}}},
                                           RecordMoveCase{
                                               "TheRecordsOwnValuesStay",
                                               RecordValues{{u"Gmail", u"Gmail 3"}, {u"Pellam", u"Correo Pellam"}},
                                               RecordValues{{u"Gmail", u""}},
                                               RecordValues{{u"Gmail", u""}, {u"Pellam", u"Correo Pellam"}}},
                                           RecordMoveCase{"AnEmptyOldKey",
                                                          RecordValues{},
                                                          RecordValues{{u"Pellam_es", u"Correo Pellam"}},
                                                          RecordValues{{u"Pellam_es", u"Correo Pellam"}}}),
                         [](const auto& info) { return std::string(info.param.label); });

// A number under the old key is no name the program wrote: it is not moved,
// and the old key goes all the same.
TEST_F(MailAccountRecordTest, OnlyTextsMove) {
  // The old key holds a number and a text side by side.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kOldRecord, u"Gmail", 1), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, kOldRecord, u"Pellam", u"Correo Pellam"), S_OK);
  Velora::database::MoveEarlierMailAccountRecord();
  EXPECT_EQ(TextsUnder(kProductRecord), (RecordValues{{u"Pellam", u"Correo Pellam"}}));
  DWORD number = 0;
  // TextsUnder skips numbers, so the current key is asked for the number directly to show it did
  // not move.
  EXPECT_FALSE(SUCCEEDED(RegistryGetDWORD(HKEY_CURRENT_USER, kProductRecord, u"Gmail", &number)));
  EXPECT_EQ(TextsUnder(kOldRecord), std::nullopt);
}

}  // namespace
