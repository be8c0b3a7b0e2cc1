// The music settings: defaults, a setting stored and read back, texts too
// long for their room, the play-media path that other programs write, and
// indexes outside the table.
#include "services/media/music_config.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "tests/support/device_fixture.h"

namespace {

namespace melvane = Velora::Services::Melvane;
using melvane::MusicConfig;

class MusicConfigTest : public velora::testing::DeviceTest {
 protected:
  // The view is copied into a u16string so the result stays valid after the returned string is
  // gone.
  static std::u16string Setting(int index) { return std::u16string(MusicConfig::Instance().GetSetting(index).view()); }
  static std::u16string Stored(const char16_t* name) {
    std::u16string text;
    if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, melvane::kMusicSettingsKey, name, &text))) return u"<none>";
    return text;
  }
  // Writes straight to the registry, past MusicConfig, as another program would.
  static void WriteElsewhere(const char16_t* name, const char16_t* text) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, melvane::kMusicSettingsKey, name, text), S_OK);
  }
};

// Unset, the wheel skip value reads "10". SetSetting writes the new value to the registry under
// "wheel_skip_value" and serves it back.
TEST_F(MusicConfigTest, TheWheelSkipValueIsTenUntilSet) {
  EXPECT_EQ(Setting(melvane::CONFIG_WHEEL_SKIP_VALUE), u"10");
  MusicConfig::Instance().SetSetting(melvane::CONFIG_WHEEL_SKIP_VALUE, u"5");
  EXPECT_EQ(Stored(u"wheel_skip_value"), u"5");
  EXPECT_EQ(Setting(melvane::CONFIG_WHEEL_SKIP_VALUE), u"5");
}

// A value already in the registry before the first request is what the request returns. A setting
// never stored reads as empty.
TEST_F(MusicConfigTest, AStoredValueIsReadAtTheFirstRequest) {
  WriteElsewhere(u"current_album", u"Blue");
  EXPECT_EQ(Setting(melvane::CONFIG_CURRENT_ALBUM), u"Blue");
  EXPECT_EQ(Setting(melvane::CONFIG_GROUP), u"");
}

struct LengthCase {
  size_t length;
  bool stored;
};

// 259 characters are stored. Texts of 260 and 300 leave both the served value and the registry at
// "before".
TEST_F(MusicConfigTest, ATextOf260CharactersOrMoreChangesNothing) {
  MusicConfig::Instance().SetSetting(melvane::CONFIG_GROUP, u"before");
  for (const auto& [length, stored] : {LengthCase{259, true}, LengthCase{260, false}, LengthCase{300, false}}) {
    // Resetting to "before" on each pass keeps a stored 259-character text from carrying into the
    // next case.
    MusicConfig::Instance().SetSetting(melvane::CONFIG_GROUP, u"before");
    const std::u16string text(length, u'x');
    MusicConfig::Instance().SetSetting(melvane::CONFIG_GROUP, Velora::string(text.c_str()));
    EXPECT_EQ(Setting(melvane::CONFIG_GROUP), stored ? text : u"before") << length;
    EXPECT_EQ(Stored(u"group"), stored ? text : u"before") << length;
  }
}

// The stored text is read but, at 260 characters, rejected, so the default "10" stays.
TEST_F(MusicConfigTest, ATooLongStoredValueKeepsTheDefault) {
  WriteElsewhere(u"wheel_skip_value", std::u16string(260, u'9').c_str());
  EXPECT_EQ(Setting(melvane::CONFIG_WHEEL_SKIP_VALUE), u"10");
}

// Both settings are first read as empty. After the outside writes, only the play-media path is
// read again, and current_artist keeps the empty value it already had.
TEST_F(MusicConfigTest, OnlyThePlayMediaPathSeesLaterOutsideWrites) {
  EXPECT_EQ(Setting(melvane::CONFIG_ASSIGN_PLAYMEDIA_PATH), u"");
  EXPECT_EQ(Setting(melvane::CONFIG_CURRENT_ARTIST), u"");
  WriteElsewhere(u"assign_playmedia_path", u"\\My Documents\\song.mp3");
  WriteElsewhere(u"current_artist", u"Someone");
  EXPECT_EQ(Setting(melvane::CONFIG_ASSIGN_PLAYMEDIA_PATH), u"\\My Documents\\song.mp3");
  EXPECT_EQ(Setting(melvane::CONFIG_CURRENT_ARTIST), u"");
}

// -1, the table's size and 1000 each lie outside the table: setting them writes nothing and
// getting them gives an empty text.
TEST_F(MusicConfigTest, AnIndexOutsideTheTableIsRefused) {
  ce::DebugOutputCapture debug(true);
  for (const int index : {-1, int{melvane::CONFIG_STRING_SETTINGS_MAX}, 1000}) {
    MusicConfig::Instance().SetSetting(index, u"x");
    EXPECT_EQ(Setting(index), u"") << index;
  }
  HKEY key = nullptr;
  // No refused write created the settings key.
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, melvane::kMusicSettingsKey, 0, 0, &key), ERROR_SUCCESS);
  EXPECT_NE(debug.Text().find(u"setting 18 refused"), std::u16string::npos);
}

}  // namespace
