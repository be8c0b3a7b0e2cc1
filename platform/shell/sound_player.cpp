#include "platform/shell/sound_player.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/ce/files/journal.h"
#include "platform/ce/files/paths.h"
#include "platform/shell/host_playback.h"

struct SoundHandle {
  std::u16string path;
  std::filesystem::path hostPath;
  std::unique_ptr<shell::HostPlayback> playback;  // while it plays on the host
};

namespace {

std::mutex g_openMutex;
// Guarded by g_openMutex: the handles opened and not yet closed, so that a
// stale or made-up handle is refused instead of followed, and their host
// playbacks.
std::set<HSOUND> g_open;

HRESULT Journal(std::u16string line) { return ce::AppendJournalLine(line) ? S_OK : E_FAIL; }

}  // namespace

HRESULT SndOpen(const char16_t* path, HSOUND* sound) {
  if (path == nullptr || sound == nullptr) return E_INVALIDARG;
  const std::optional<std::filesystem::path> host = ce::MapPath(path);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  auto* opened = new SoundHandle{path, *host, nullptr};
  {
    std::lock_guard lock(g_openMutex);
    g_open.insert(opened);
  }
  *sound = opened;
  return Journal(u"sound open " + opened->path);
}

HRESULT SndPlayAsync(HSOUND sound, DWORD) {
  std::u16string path;
  {
    std::lock_guard lock(g_openMutex);
    if (!g_open.contains(sound)) return E_INVALIDARG;
    path = sound->path;
    // A new play starts the file again.
    sound->playback.reset();
    if (shell::PlayOnHost()) sound->playback = std::make_unique<shell::HostPlayback>(sound->hostPath);
  }
  return Journal(u"sound play " + path);
}

HRESULT SndClose(HSOUND sound) {
  {
    std::lock_guard lock(g_openMutex);
    if (g_open.erase(sound) == 0) return E_INVALIDARG;
  }
  const HRESULT hr = Journal(u"sound close " + sound->path);
  delete sound;
  return hr;
}

HRESULT SndStop(DWORD scope, HSOUND) {
  if (scope != SND_SCOPE_PROCESS) return E_INVALIDARG;
  {
    std::lock_guard lock(g_openMutex);
    for (HSOUND open : g_open) open->playback.reset();
  }
  return Journal(u"sound stop all");
}
