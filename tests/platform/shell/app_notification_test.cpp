// Registrations with the shell's application notifications, kept on a fresh
// device's registry.
#include "platform/shell/app_notification.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"

namespace {

using shell::AppNotificationRecord;
using shell::AppNotificationRegistration;
using AppNotificationTest = velora::testing::DeviceTest;

// Two records that differ in every field, so a mix-up between them shows in the comparisons.
const AppNotificationRecord kShellRecord{0, u"Velora", u"Velora.exe", 0, 0x80000000, 0};
const AppNotificationRecord kOtherRecord{7, u"Other program", u"\\Windows\\other.exe", 8, 0x10, 9};

TEST_F(AppNotificationTest, ARegistrationIsKeptWithEveryFieldOfItsRecord) {
  // A fresh device has no registrations.
  EXPECT_TRUE(shell::AppNotificationRegistrations().empty());
  ASSERT_TRUE(shell::RegisterAppNotification(u":ZeqVELORA", 15, kShellRecord));
  ASSERT_TRUE(shell::RegisterAppNotification(u"other", 0xFFFFFFFF, kOtherRecord));
  // Each entry comes back with its name, its value and the whole record. 0xFFFFFFFF checks that
  // the value's full 32 bits survive.
  EXPECT_EQ(shell::AppNotificationRegistrations(),
            (std::vector<AppNotificationRegistration>{{u":ZeqVELORA", 15, kShellRecord},
                                                      {u"other", 0xFFFFFFFF, kOtherRecord}}));
}

// Same name, new value and record: only one entry remains, and it holds the second registration.
TEST_F(AppNotificationTest, ASecondRegistrationUnderTheNameReplacesTheFirst) {
  ASSERT_TRUE(shell::RegisterAppNotification(u":ZeqVELORA", 15, kOtherRecord));
  ASSERT_TRUE(shell::RegisterAppNotification(u":ZeqVELORA", 3, kShellRecord));
  EXPECT_EQ(shell::AppNotificationRegistrations(),
            (std::vector<AppNotificationRegistration>{{u":ZeqVELORA", 3, kShellRecord}}));
}

TEST_F(AppNotificationTest, TheSameRegistrationAgainWritesNothing) {
  ASSERT_TRUE(shell::RegisterAppNotification(u":ZeqVELORA", 15, kShellRecord));
  // RegistryChangeMark moves with any registry write, so an identical registration must leave it
  // where it was.
  const ce::RegistryMark before = ce::RegistryChangeMark();
  ASSERT_TRUE(shell::RegisterAppNotification(u":ZeqVELORA", 15, kShellRecord));
  EXPECT_EQ(ce::RegistryChangeMark(), before);
}

TEST_F(AppNotificationTest, ARegistrationDifferingInAnyFieldIsWrittenAgain) {
  struct Case {
    const char* what;
    DWORD value;
    AppNotificationRecord record;
  };
  // Each row changes one thing from value 15 and kShellRecord. The executable row differs only in
  // letter case, so it must still count as a change.
  const Case cases[] = {
      {"value", 16, kShellRecord},
      {"reserved1", 15, {1, u"Velora", u"Velora.exe", 0, 0x80000000, 0}},
      {"name", 15, {0, u"Velor", u"Velora.exe", 0, 0x80000000, 0}},
      {"executable", 15, {0, u"Velora", u"velora.exe", 0, 0x80000000, 0}},
      {"reserved2", 15, {0, u"Velora", u"Velora.exe", 2, 0x80000000, 0}},
      {"flags", 15, {0, u"Velora", u"Velora.exe", 0, 0x80000001, 0}},
      {"reserved3", 15, {0, u"Velora", u"Velora.exe", 0, 0x80000000, 3}},
  };
  for (const Case& c : cases) {
    // The base registration is restored before each row, so each row differs from what is stored
    // by exactly its one field.
    ASSERT_TRUE(shell::RegisterAppNotification(u":ZeqVELORA", 15, kShellRecord)) << c.what;
    ASSERT_TRUE(shell::RegisterAppNotification(u":ZeqVELORA", c.value, c.record)) << c.what;
    EXPECT_EQ(shell::AppNotificationRegistrations(),
              (std::vector<AppNotificationRegistration>{{u":ZeqVELORA", c.value, c.record}}))
        << c.what;
  }
}

TEST_F(AppNotificationTest, ARegistrationSpoiltInTheRegistryIsWrittenWholeAgain) {
  ASSERT_TRUE(shell::RegisterAppNotification(u":ZeqVELORA", 15, kShellRecord));
  const std::u16string key = std::u16string(shell::kAppNotificationsKey) + u"\\:ZeqVELORA";
  // Replaces Flags with a string value while the record passed stays identical. The call must
  // still write it, and the listing shows the record whole again.
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, key.c_str(), u"Flags", u"0x80000000"), S_OK);
  ASSERT_TRUE(shell::RegisterAppNotification(u":ZeqVELORA", 15, kShellRecord));
  EXPECT_EQ(shell::AppNotificationRegistrations(),
            (std::vector<AppNotificationRegistration>{{u":ZeqVELORA", 15, kShellRecord}}));
}

TEST_F(AppNotificationTest, NamesThatCannotNameOneRegistrationAreRefused) {
  // Null and empty names are refused, as are names containing a backslash.
  const char16_t* const names[] = {nullptr, u"", u"a\\b", u"\\"};
  for (size_t i = 0; i < std::size(names); ++i) {
    EXPECT_FALSE(shell::RegisterAppNotification(names[i], 15, kShellRecord)) << "name " << i;
  }
  EXPECT_TRUE(shell::AppNotificationRegistrations().empty());
  // Nothing is created under the registrations key either, not even an empty subkey.
  EXPECT_TRUE(ce::RegistrySubKeyNames(HKEY_CURRENT_USER, shell::kAppNotificationsKey).empty());
}

TEST_F(AppNotificationTest, ARegistrationThatCannotBeReadWholeIsLeftOut) {
  ASSERT_TRUE(shell::RegisterAppNotification(u"kept", 15, kShellRecord));
  ASSERT_TRUE(shell::RegisterAppNotification(u"spoilt", 15, kShellRecord));
  ASSERT_TRUE(shell::RegisterAppNotification(u"unfinished", 15, kShellRecord));
  const std::u16string spoilt = std::u16string(shell::kAppNotificationsKey) + u"\\spoilt";
  // spoilt gets a string Flags and unfinished loses its Value. Both are then left out, so only
  // kept is listed.
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, spoilt.c_str(), u"Flags", u"0x80000000"), S_OK);
  HKEY unfinished = nullptr;
  const std::u16string unfinishedKey = std::u16string(shell::kAppNotificationsKey) + u"\\unfinished";
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, unfinishedKey.c_str(), 0, KEY_ALL_ACCESS, &unfinished), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(unfinished, u"Value"), ERROR_SUCCESS);
  RegCloseKey(unfinished);
  EXPECT_EQ(shell::AppNotificationRegistrations(),
            (std::vector<AppNotificationRegistration>{{u"kept", 15, kShellRecord}}));
}

}  // namespace
