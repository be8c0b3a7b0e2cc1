// The album's two companion programs: the album program (whose registry key
// carries "tickcount" and "as_update") and the media indexer (which writes
// the media list). Their paths and window classes are values under HKLM
// "Software\Velora\Device\Programs": "CameraAlbum" and "MediaIndexer" the
// paths, with "WindowClass" appended the classes; missing values give the
// device's own programs.
#pragma once

#include <string>

namespace Velora::Services::CameraAlbum {

struct CompanionProgram {
  std::u16string path;
  std::u16string windowClass;
};

CompanionProgram AlbumProgram();
CompanionProgram MediaIndexerProgram();

// HKLM "Software\Zeq\" followed by the album program's name (its file name
// without the extension).
std::u16string AlbumProgramKey();

// Where the indexer writes the media list.
inline constexpr char16_t kMediaListPath[] = u"\\Windows\\velora-media-list.txt";
// The named mutex the indexer holds while it rewrites the list.
inline constexpr char16_t kMediaListMutex[] = u"CAMERA_ALBUM_MUTEX";
// Posted to the indexer's window to end it.
inline constexpr unsigned kCloseIndexerMessage = 1126;

}  // namespace Velora::Services::CameraAlbum
