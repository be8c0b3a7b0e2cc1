/*
 * Drives pool loads for AsyncImageLoader. BeginLoadFile stores the request and queues the loader.
 * RunInPool loads into a fresh TextureLoad, which a deliver function later hands to the slot.
 */
#include "services/media/io/async_image_loader.h"

#include <memory>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "services/common/async/image_loader.h"

namespace Velora::IO {

swig_type_info* AsyncImageLoader::s_pvSwigType = nullptr;

bool AsyncImageLoader::BeginLoadFile(const Velora::string& path, bool rescale, bool resize) {
  VELORA_ASSERT(OnUiThread());
  ImageLoader& pool = ImageLoader::Instance();
  const uint64_t job = m_jobId.load();
  // A job id that is set but no longer pending belongs to a finished load, as when called from
  // OnComplete. Such a job is cancelled and cleared below before queuing anew.
  if (job != 0 && pool.IsJobPending(job)) return false;
  if (!IsUsablePath(path)) return false;
  m_texture.SetRequest(path, rescale, resize);
  if (job != 0) {
    pool.CancelJob(job);
    m_jobId.store(0);
  }
  return pool.QueueJob(this) != 0;
}

int AsyncImageLoader::RunInPool(std::function<void()>& deliver) {
  // Held by a shared pointer because the deliver function must be copyable and has to keep the
  // load alive until it runs.
  auto load = std::make_shared<TextureLoad>();
  const int result = LoadTexture(m_texture.Request(), LargeFrom::Side512, *load);
  // A failed load leaves the image and coordinates of the one before.
  if (result == 1) deliver = [this, load] { m_texture.Take(*load); };
  return result;
}

}  // namespace Velora::IO
