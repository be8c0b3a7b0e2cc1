// velora-device music library, view and nowplaying: the device tool as the
// audio manager's library writer and as a reader of the music views.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace velora::device {

// The words after "music library", "music view" and "music nowplaying".
int RunMusicLibrary(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
int RunMusicView(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);
int RunMusicNowPlaying(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace velora::device
