/*
 * Cuts the track's file name from its backslash path: "\Music\a.mp3" gives "a.mp3".
 */
#include "services/media/music_property_info.h"

namespace Velora::Services::Melvane {

Velora::string MusicPropertyInfo::GetFilename() const {
  const int slash = Location.reversefind(u"\\", Location.length() - 1);
  return slash > 0 ? Location.mid(slash + 1) : Location;
}

}  // namespace Velora::Services::Melvane
