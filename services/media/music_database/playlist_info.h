// One playlist of the audio manager.
#pragma once

#include "foundation/strings/bstring.h"

namespace Velora::database {

struct PlaylistInfo {
  Velora::string Name;
  Velora::string PLPath;  // the playlist file
  Velora::string UID;     // "ID" and the decimal uid
  bool IsWmp = false;     // a playlist of the platform's media player
};

}  // namespace Velora::database
