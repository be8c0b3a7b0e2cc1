#include "platform/video_thumbnail/thumbnailer_functions.h"

#include <dlfcn.h>

#include "platform/ce/debug_output.h"

namespace video_thumbnail {
namespace {

// Says why the library cannot be used, in the loader's words; to be called
// before anything else touches the loader.
std::unique_ptr<const ThumbnailerFunctions> Refused(const std::string& library) {
  const char* error = dlerror();
  NKDbgPrintfW(u"Video thumbnail: cannot load %hs: %hs\n", library.c_str(), error ? error : "no reason given");
  return nullptr;
}

template <class F>
bool Find(void* handle, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(handle, name));
  return function != nullptr;
}

}  // namespace

std::unique_ptr<const ThumbnailerFunctions> LoadThumbnailerFunctions(const std::string& library) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return Refused(library);
  auto functions = std::make_unique<ThumbnailerFunctions>();
  if (!Find(handle, "video_thumbnailer_create", functions->create) ||
      !Find(handle, "video_thumbnailer_destroy", functions->destroy) ||
      !Find(handle, "video_thumbnailer_create_image_data", functions->createImageData) ||
      !Find(handle, "video_thumbnailer_destroy_image_data", functions->destroyImageData) ||
      !Find(handle, "video_thumbnailer_set_log_callback", functions->setLogCallback) ||
      !Find(handle, "video_thumbnailer_set_size", functions->setSize) ||
      !Find(handle, "video_thumbnailer_generate_thumbnail_to_buffer", functions->generateToBuffer)) {
    auto refused = Refused(library);
    dlclose(handle);
    return refused;
  }
  return functions;
}

}  // namespace video_thumbnail
