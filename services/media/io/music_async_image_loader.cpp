/*
 * Loads a picture on the task's own thread. Run writes into m_load, and Deliver, after the thread
 * has ended, takes that load into the slot only when the result is 1.
 */
#include "services/media/io/music_async_image_loader.h"

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace Velora::IO {

swig_type_info* MusicAsyncImageLoader::s_pvSwigType = nullptr;

bool MusicAsyncImageLoader::BeginLoadFile(const Velora::string& path, bool rescale, bool resize) {
  VELORA_ASSERT(OnUiThread());
  if (IsRunning() || !IsUsablePath(path)) return false;
  m_texture.SetRequest(path, rescale, resize);
  return Start();
}

int MusicAsyncImageLoader::Run() {
  // Reset first, so whatever the last run left in m_load is gone before this load writes.
  m_load = TextureLoad();
  return LoadTexture(m_texture.Request(), LargeFrom::SideOver512, m_load, [this] { return IsCancelled(); });
}

void MusicAsyncImageLoader::Deliver(int result) {
  if (result == 1) m_texture.Take(m_load);
}

}  // namespace Velora::IO
