// A ticker test: the operator fixture with the fake ticker libraries'
// settings, the ticker settings key, and a listener that counts the items a
// reader delivered.
#pragma once

#include <string>

#include "operators/names.h"
#include "operators/ticker/rss_info.h"
#include "platform/ce/debug_output.h"
#include "tests/operators/companion_fixture.h"

namespace velora::testing {

class TickerTest : public CompanionTest {
 protected:
  static constexpr char16_t kFakeA[] = u"Software\\Velora\\Device\\Companions\\TickerA";
  static constexpr char16_t kFakeB[] = u"Software\\Velora\\Device\\Companions\\TickerB";
  static constexpr const char16_t* kSettings = Velora::Operators::Names::kTickerSettingsKey;

  struct Listener {
    void Heard(Zeq::Services::RSSReader::RSSInfo* info) {
      ++heard;
      last = info;
    }
    int heard = 0;
    Zeq::Services::RSSReader::RSSInfo* last = nullptr;
  };

  static void SetSetting(const char16_t* name, DWORD value) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kSettings, name, value), S_OK);
  }
  static void SetSettingText(const char16_t* name, const std::u16string& text) {
    ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, kSettings, name, text.c_str()), S_OK);
  }
  static std::u16string Text(const Velora::string& text) { return std::u16string(text.view()); }

  ce::DebugOutputCapture debug_{true};
};

}  // namespace velora::testing
