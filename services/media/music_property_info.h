// The tags of the current track as the music player fills them in.
#pragma once

#include "foundation/strings/bstring.h"

namespace Velora::Services::Melvane {

struct MusicPropertyInfo {
  Velora::string Title;
  Velora::string Length;
  Velora::string Location;  // the file's path
  Velora::string Artist;
  Velora::string Album;
  Velora::string Genre;
  Velora::string Composer;

  const Velora::string& GetTitle() const { return Title; }
  const Velora::string& GetLength() const { return Length; }
  const Velora::string& GetLocation() const { return Location; }
  const Velora::string& GetArtist() const { return Artist; }
  const Velora::string& GetAlbum() const { return Album; }
  const Velora::string& GetGenre() const { return Genre; }
  const Velora::string& GetComposer() const { return Composer; }
  // What follows the last backslash of the location; the whole location when
  // its only backslash is the first character or it has none.
  Velora::string GetFilename() const;
};

}  // namespace Velora::Services::Melvane
