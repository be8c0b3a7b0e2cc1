/*
 * Serves the music settings from an in-memory array filled from the registry, and writes each set
 * value back at once. LoadOnce refills every entry, default first and then the registry text,
 * whenever the device-root generation differs from the one last loaded. Get and set both call
 * LoadOnce, so the first use of any setting loads all of them.
 */
#include "services/media/music_config.h"

#include <array>
#include <cstdint>
#include <memory>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry.h"

namespace Velora::Services::Melvane {
namespace {

struct Setting {
  const char16_t* name;
  const char16_t* fallback;
};

// Entry i gives the registry value name and the default of MusicConfigIndex i, so this order must
// follow the enum.
constexpr std::array<Setting, CONFIG_STRING_SETTINGS_MAX> kSettings = {{
    {u"group", u""},
    {u"nowplaying_order", u""},
    {u"nowplaying_group", u""},
    {u"nowplaying_artist", u""},
    {u"nowplaying_album", u""},
    {u"nowplaying_genre", u""},
    {u"nowplaying_composer", u""},
    {u"nowplaying_playlist", u""},
    {u"current_artist", u""},
    {u"current_album", u""},
    {u"current_genre", u""},
    {u"current_composer", u""},
    {u"current_playlist", u""},
    {u"current_playlist_name", u""},
    {u"wheel_skip_value", u"10"},
    {u"current_playindex", u""},
    {u"current_scrollvalue", u""},
    {u"assign_playmedia_path", u""},
}};

// The settings as last read or set. Loaded once per device root: a test's
// or a program's switch to another root starts again from the registry.
std::array<Velora::string, CONFIG_STRING_SETTINGS_MAX> g_values;
// The generation whose registry contents fill g_values; compared on every get and set.
uint64_t g_loadedGeneration = 0;

// The program's settings object; the UI thread's alone.
std::unique_ptr<MusicConfig>& ProgramConfig() {
  static std::unique_ptr<MusicConfig> config;
  return config;
}

// Negative indexes and indexes past the end are both refused and printed.
bool InTable(int index) {
  if (index >= 0 && index < CONFIG_STRING_SETTINGS_MAX) return true;
  NKDbgPrintfW(u"[MusicConfig] setting %d refused: no such setting\r\n", index);
  return false;
}

// A too-long or non-text value keeps what the entry holds.
void Load(int index) {
  HKEY key = nullptr;
  // RegCreateKeyExW opens the key, making it first if needed; failing that, the entry keeps its
  // current text.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMusicSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  std::array<char16_t, kMusicSettingCapacity> text{};
  DWORD type = REG_NONE;
  // The size is the buffer's byte count, so a longer value fails the query and leaves the entry as
  // it was.
  DWORD size = sizeof text;
  const LONG read =
      RegQueryValueExW(key, kSettings[index].name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return;
  // Forcing a terminator means a registry text stored without one still ends at the buffer's end.
  text.back() = u'\0';
  // The length runs to the first null.
  g_values[index] = Velora::string(text.data(), static_cast<int32_t>(std::u16string_view(text.data()).size()));
}

void LoadOnce() {
  const uint64_t generation = ce::DeviceRootGeneration();
  if (g_loadedGeneration == generation) return;
  for (int index = 0; index < CONFIG_STRING_SETTINGS_MAX; ++index) {
    // The default is set first, so a missing or non-text value leaves it, for example "10" for
    // wheel_skip_value.
    g_values[index] = Velora::string(kSettings[index].fallback);
    Load(index);
  }
  g_loadedGeneration = generation;
}

void Store(int index) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kMusicSettingsKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return;
  }
  const Velora::string& text = g_values[index];
  RegSetValueExW(key,
                 kSettings[index].name,
                 0,
                 REG_SZ,
                 reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>((text.length() + 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

}  // namespace

MusicConfig& MusicConfig::Instance() {
  std::unique_ptr<MusicConfig>& config = ProgramConfig();
  if (!config) config.reset(new MusicConfig());
  return *config;
}

void MusicConfig::DestroyInstance() { ProgramConfig().reset(); }

Velora::string MusicConfig::GetSetting(int index) {
  if (!InTable(index)) return Velora::string();
  LoadOnce();
  // This setting is read from the registry on every request, over the cached copy.
  if (index == CONFIG_ASSIGN_PLAYMEDIA_PATH) Load(index);
  return g_values[index];
}

void MusicConfig::SetSetting(int index, const Velora::string& text) {
  if (!InTable(index)) return;
  LoadOnce();
  // Checked after LoadOnce, so even a refused text triggers the first load; 259 characters are
  // stored, 260 are refused.
  if (text.length() >= kMusicSettingCapacity) return;
  g_values[index] = text;
  Store(index);
}

}  // namespace Velora::Services::Melvane
