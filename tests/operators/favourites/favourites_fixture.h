// A carousel test: the test's UI thread and device, the favourites program's
// keys as that program writes them, and the journal's program starts.
#pragma once

#include <string>
#include <vector>

#include "operators/names.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/format.h"
#include "platform/ce/registry/registry.h"
#include "tests/services/machine_status/machine_status_fixture.h"

namespace velora::testing {

class FavouritesTest : public MachineStatusTest {
 protected:
  static std::u16string SlotKey(int slot) {
    return ce::Format(u"%s\\%d", Velora::Operators::Names::kFavouritesKey, slot);
  }
  static std::u16string ContactKey(int id) {
    return ce::Format(u"%s\\Contact_%d\\Data", Velora::Operators::Names::kFavouritesAppKey, id);
  }
  static void SetText(const std::u16string& key, const char16_t* name, const char16_t* text) {
    ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), name, text), S_OK);
  }
  static void SetNumber(const std::u16string& key, const char16_t* name, DWORD value) {
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), name, value), S_OK);
  }
  // The stored text, or "<none>".
  static std::u16string Text(const std::u16string& key, const char16_t* name) {
    std::u16string text;
    if (ce::RegistryReadString(HKEY_LOCAL_MACHINE, key.c_str(), name, &text) != S_OK) return u"<none>";
    return text;
  }
  // The journal's program starts ("exec PROGRAM\tARGUMENT").
  static std::vector<std::string> Starts() {
    std::vector<std::string> lines;
    for (const std::string& line : ce::ReadJournalLines().value_or(std::vector<std::string>{})) {
      if (line.rfind("exec ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

}  // namespace velora::testing
