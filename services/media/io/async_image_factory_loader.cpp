/*
 * Carries out the scaled copy. ResizeImage, on the UI thread, stores the request in members and
 * starts the task's thread. Run, on that thread, checks the size, opens the source and saves a
 * scaled copy in the MIME type of the chosen encoder.
 */
#include "services/media/io/async_image_factory_loader.h"

#include "foundation/dispatch/ui_thread.h"
#include "foundation/io/image_file.h"
#include "platform/ce/velora_assert.h"
#include "platform/imaging/bitmap.h"
#include "services/media/io/texture_load.h"

namespace Velora::IO {
namespace {

bool IsCopySize(int32_t width, int32_t height) {
  // The pixel count is multiplied in 64 bits, so two sides each up to kMaxSide cannot overflow
  // before the comparison.
  return width > 0 && height > 0 && width <= AsyncImageFactoryLoader::kMaxSide &&
         height <= AsyncImageFactoryLoader::kMaxSide && int64_t{width} * height <= imaging::Bitmap::kMaxPixels;
}

}  // namespace

swig_type_info* AsyncImageFactoryLoader::s_pvSwigType = nullptr;

bool AsyncImageFactoryLoader::ResizeImage(const Velora::string& source, const Velora::string& destination,
                                          EncoderType::Value encoder, int32_t width, int32_t height, bool keepAspect,
                                          bool allowEnlarge) {
  VELORA_ASSERT(OnUiThread());
  if (IsRunning() || !IsUsablePath(source) || !IsUsablePath(destination)) return false;
  m_source = source;
  m_destination = destination;
  m_encoder = encoder;
  m_width = width;
  m_height = height;
  m_keepAspect = keepAspect;
  m_allowEnlarge = allowEnlarge;
  // The quality is fixed here, so a SetQuality call while the copy runs affects only the next
  // copy.
  m_runQuality = m_quality;
  return Start();
}

int AsyncImageFactoryLoader::Run() {
  // A size rejected here completes with 0 without opening either file.
  if (IsCancelled() || !IsCopySize(m_width, m_height)) return 0;
  zentrix::ImageFile file;
  if (FAILED(file.Open(m_source))) return 0;
  const HRESULT hr = file.SaveScaledCopy(
      m_destination, MimeTypeOf(m_encoder), m_width, m_height, m_keepAspect, m_allowEnlarge, m_runQuality);
  // Closed whether or not the save succeeded; the task's answer comes from hr alone.
  file.Close();
  return SUCCEEDED(hr) ? 1 : 0;
}

}  // namespace Velora::IO
