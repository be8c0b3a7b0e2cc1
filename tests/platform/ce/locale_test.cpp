/*
 * Tests the locale calls. It covers the time picture set through SetLocaleInfoW and the clock kind
 * that GetLocaleInfoW derives from it, fixed day, month and AM/PM names, and GetLocaleInfoW's
 * buffer rules. The fixture puts the user's time picture back after each test, because the first
 * test changes it.
 */
#include "platform/ce/locale.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"

namespace {

// A zero return becomes "<failed>", so refusals compare as text like the other answers.
std::u16string Get(LCID locale, LCTYPE type) {
  char16_t buffer[80] = u"untouched";
  return GetLocaleInfoW(locale, type, buffer, 80) == 0 ? u"<failed>" : buffer;
}

class Locale : public ::testing::Test {
 protected:
  void TearDown() override { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, u"h:mm:ss tt"); }
};

// LOCALE_ITIME is "1" only when an unquoted H gives the hours. A quoted 'H' is literal text, and h
// means the 12-hour clock.
TEST_F(Locale, TheClockFollowsTheTimePicture) {
  const struct {
    const char16_t* picture;
    const char16_t* clock;
  } cases[] = {
      {u"h:mm:ss tt", u"0"},
      {u"HH:mm:ss", u"1"},
      {u"H:mm", u"1"},
      {u"'H' h:mm", u"0"},
      {u"hh'h' mm", u"0"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, c.picture));
    // The clock is read through the system default after the user default was set, and it must
    // still follow the new picture.
    EXPECT_EQ(Get(LOCALE_SYSTEM_DEFAULT, LOCALE_ITIME), c.clock) << ce::Utf16ToUtf8(c.picture);
    EXPECT_EQ(Get(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT), c.picture);
  }
  SetLastError(0);
  // The clock kind cannot be set on its own. The error is cleared first so that
  // ERROR_INVALID_FLAGS is known to come from this call.
  EXPECT_FALSE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ITIME, u"1"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST_F(Locale, NamesAndRefusals) {
  const struct {
    LCID locale;
    LCTYPE type;
    const char16_t* value;
  } cases[] = {
      {LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1, u"Monday"},
      {LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1 + 6, u"Sunday"},
      {LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + 2, u"Wed"},
      {LOCALE_SYSTEM_DEFAULT, LOCALE_SMONTHNAME1 + 11, u"December"},
      {LOCALE_EN_US, LOCALE_SABBREVMONTHNAME1, u"Jan"},
      {LOCALE_USER_DEFAULT, LOCALE_S1159, u"AM"},
      {LOCALE_USER_DEFAULT, LOCALE_S2359, u"PM"},
      {0x407, LOCALE_SDAYNAME1, u"<failed>"},
      {LOCALE_USER_DEFAULT, 0x9999, u"<failed>"},
  };
  // The last two cases show that an unlisted locale id and an unknown type both fail.
  for (const auto& c : cases) EXPECT_EQ(Get(c.locale, c.type), c.value) << c.type;
}

TEST_F(Locale, AnswersFitTheBufferOrLeaveItAlone) {
  // A zero size asks for the length, which counts the terminator: Monday has six letters, so the
  // answer is seven units.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1, nullptr, 0), 7);
  char16_t exact[7];
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1, exact, 7), 7);
  EXPECT_EQ(std::u16string(exact), u"Monday");
  char16_t small[6] = u"-----";
  SetLastError(0);
  // One unit short fails without writing anything, so the dashes stay.
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME1, small, 6), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(small), u"-----");
}

}  // namespace
