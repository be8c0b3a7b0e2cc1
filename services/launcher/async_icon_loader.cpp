/*
 * Implements the script's icon request. BeginLoadIcon passes the task to the process's IconLoader,
 * which later calls CompleteRequest on the UI thread; that call makes the engine image from the
 * pixels and fires completion.
 */
#include "services/launcher/async_icon_loader.h"

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "services/launcher/icon_loader.h"

namespace Zeq::Services::Launcher {

swig_type_info* AsyncIconLoader::s_pvSwigType = nullptr;

bool AsyncIconLoader::BeginLoadIcon(const Velora::string& path) {
  return IconLoader::Instance().RequestIcon(this, path);
}

void AsyncIconLoader::CompleteRequest(const IconPixels* pixels) {
  VELORA_ASSERT(OnUiThread());
  // The result starts as whether an image is already held; it stays that way when pixels is null.
  int result = m_image ? 1 : 0;
  if (pixels != nullptr) {
    auto image = std::make_shared<nuvex::Image>();
    // The pixels are loaded as 32 bits per pixel. The new image is kept only when the engine
    // accepts them.
    result = image->LoadMemory(pixels->Bits(), pixels->Width(), pixels->Height(), 32) ? 1 : 0;
    if (result == 1) m_image = std::move(image);
  }
  FireComplete(result);
}

}  // namespace Zeq::Services::Launcher
