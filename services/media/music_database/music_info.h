// One song of the music library as the scripts see it, shared by the
// database's lists and the collections handed out.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"

namespace Velora::database {

struct MusicInfo {
  Velora::string ArtPath;
  Velora::string Artist;
  Velora::string Title;  // or the group name in a group list
  Velora::string Album;
  Velora::string Genre;
  Velora::string Composer;
  Velora::string FilePath;
  uint32_t State = 0;       // the song's status bits
  bool IsRealized = false;  // the scripts' own mark
};

}  // namespace Velora::database
