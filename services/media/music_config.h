// The music screen's eighteen text settings, kept under HKEY_LOCAL_MACHINE
// "Software\Zeq\Velora\Music". They are read from the registry once and then
// served from memory; only the play-media path, which other programs write,
// is read again at every request.
#pragma once

#include "foundation/strings/bstring.h"

namespace Velora::Services::Melvane {

enum MusicConfigIndex : int {
  CONFIG_GROUP = 0,
  CONFIG_NOWPLAYING_ORDER,
  CONFIG_NOWPLAYING_GROUP,
  CONFIG_NOWPLAYING_ARTIST,
  CONFIG_NOWPLAYING_ALBUM,
  CONFIG_NOWPLAYING_GENRE,
  CONFIG_NOWPLAYING_COMPOSER,
  CONFIG_NOWPLAYING_PLAYLIST,
  CONFIG_CURRENT_ARTIST,
  CONFIG_CURRENT_ALBUM,
  CONFIG_CURRENT_GENRE,
  CONFIG_CURRENT_COMPOSER,
  CONFIG_CURRENT_PLAYLIST,
  CONFIG_CURRENT_PLAYLIST_NAME,
  CONFIG_WHEEL_SKIP_VALUE,
  CONFIG_CURRENT_PLAYINDEX,
  CONFIG_CURRENT_SCROLLVALUE,
  CONFIG_ASSIGN_PLAYMEDIA_PATH,
  CONFIG_STRING_SETTINGS_MAX,
};

inline constexpr char16_t kMusicSettingsKey[] = u"Software\\Zeq\\Velora\\Music";
// A setting's room, terminator included.
constexpr int kMusicSettingCapacity = 260;

class MusicConfig {
 public:
  // The program's settings object, made at first use.
  static MusicConfig& Instance();
  // Deletes the program's settings object when there is one (an exit step).
  // The settings themselves belong to the process: a later object serves
  // them as they stand, without reading the registry again.
  static void DestroyInstance();
  virtual ~MusicConfig() = default;

  // Empty for an index outside the table.
  Velora::string GetSetting(int index);
  // Stores a text shorter than kMusicSettingCapacity; a longer one, or an
  // index outside the table, changes nothing.
  void SetSetting(int index, const Velora::string& text);

 private:
  MusicConfig() = default;
};

}  // namespace Velora::Services::Melvane
