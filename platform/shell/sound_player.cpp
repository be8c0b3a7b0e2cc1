#include "platform/shell/sound_player.h"

#include <mutex>
#include <set>
#include <string>

#include "platform/ce/files/journal.h"
#include "platform/ce/files/paths.h"

struct SoundHandle {
  std::u16string path;
};

namespace {

std::mutex g_openMutex;
// Guarded by g_openMutex: the handles opened and not yet closed, so that a
// stale or made-up handle is refused instead of followed.
std::set<HSOUND> g_open;

bool IsOpen(HSOUND sound) {
  std::lock_guard lock(g_openMutex);
  return g_open.contains(sound);
}

HRESULT Journal(std::u16string line) { return ce::AppendJournalLine(line) ? S_OK : E_FAIL; }

}  // namespace

HRESULT SndOpen(const char16_t* path, HSOUND* sound) {
  if (path == nullptr || sound == nullptr) return E_INVALIDARG;
  const std::optional<std::filesystem::path> host = ce::MapPath(path);
  std::error_code ec;
  if (!host || !std::filesystem::is_regular_file(*host, ec)) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  auto* opened = new SoundHandle{path};
  {
    std::lock_guard lock(g_openMutex);
    g_open.insert(opened);
  }
  *sound = opened;
  return Journal(u"sound open " + opened->path);
}

HRESULT SndPlayAsync(HSOUND sound, DWORD) {
  if (!IsOpen(sound)) return E_INVALIDARG;
  return Journal(u"sound play " + sound->path);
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
  return Journal(u"sound stop all");
}
