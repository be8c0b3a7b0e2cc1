// One script's request for a file's icon: a counted task that the icon
// loader serves on its own thread (or at once from its cache) and that
// completes on the UI thread with the icon as its image. It never runs as a
// task of its own.
#pragma once

#include <memory>

#include "foundation/strings/bstring.h"
#include "platform/nuvex/image.h"
#include "services/common/async/async_task.h"
#include "services/launcher/icon_pixels.h"

struct swig_type_info;

namespace Zeq::Services::Launcher {

class AsyncIconLoader : public Velora::IO::AsyncTask {
 public:
  AsyncIconLoader() { SetPriority(Velora::IO::TaskPriority::AboveNormal); }

  // Hands the request to the process's icon loader. Always true; OnComplete
  // fires later, never inside this call. UI thread.
  bool BeginLoadIcon(const Velora::string& path);

  // The image of the last completion that made one; null before.
  const std::shared_ptr<nuvex::Image>& GetImage() const { return m_image; }

  // The end of a request, on the UI thread: with pixels the engine image is
  // made here and replaces the loader's image just before OnComplete fires
  // with 1; pixels the engine refuses fire 0 and leave the image as it was.
  // Without pixels (no icon) OnComplete reports whether an earlier image is
  // still held.
  void CompleteRequest(const IconPixels* pixels);

  // Filled by the script module.
  static swig_type_info* s_pvSwigType;
  zentrix::SwigScriptObject GetScriptObject() override { return {s_pvSwigType, this, false}; }

 protected:
  int Run() override { return 1; }

 private:
  std::shared_ptr<nuvex::Image> m_image;
};

}  // namespace Zeq::Services::Launcher
