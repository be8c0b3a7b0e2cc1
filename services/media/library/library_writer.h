// The audio manager's side of the music volume: a description of a library
// (one line a song, playlist or playlist entry, tab-separated) and its
// writing as the audio manager writes it: one song table per storage with
// the views' sort orders, the group names, the playlists, and the storage
// cards in "available_storage_card" ("NAME;" each). The records replace
// the library's as one transaction; the cards are published once it holds.
// Used by the stand-in audio manager and by velora-device.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Velora::Services::Melvane {

inline constexpr char16_t kDeviceStorage[] = u"device";

struct LibrarySong {
  size_t line = 0;
  std::u16string storage;
  int32_t track = 0;
  std::u16string path, title, artist, album, genre, composer, art;
};

struct LibraryPlaylist {
  int32_t uid = 0;
  int32_t type = 0;
  std::u16string name, path;
};

struct LibraryPlaylistEntry {
  int32_t uid = 0;
  int32_t index = 0;
  std::u16string path, title;
};

struct LibraryDescription {
  std::vector<std::u16string> cards;  // the storages other than "device", in order of first mention
  std::vector<LibrarySong> songs;
  std::vector<LibraryPlaylist> playlists;
  std::vector<LibraryPlaylistEntry> entries;
};

// Lines:
//   song STORAGE TRACK PATH TITLE ARTIST ALBUM GENRE COMPOSER [ART]
//   playlist UID TYPE NAME PATH
//   entry UID INDEX PATH TITLE
// Empty lines and lines starting with "#" are skipped. nullopt, with
// "line N: why" in *error, for a line that is none of these, a number that
// is not one, or a storage card name the list cannot carry (a ";" inside,
// 31 units or more, more than five cards).
std::optional<LibraryDescription> ParseLibraryDescription(std::string_view text, std::string* error);

// Replaces the library on the device; false, with the reason in *error
// (naming the song's line for a path a storage holds twice), when nothing
// was changed.
bool WriteLibrary(const LibraryDescription& library, std::string* error);

}  // namespace Velora::Services::Melvane
