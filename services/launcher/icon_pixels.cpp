#include "services/launcher/icon_pixels.h"

#include <sys/mman.h>

namespace Zeq::Services::Launcher {

std::shared_ptr<IconPixels> IconPixels::Map(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return nullptr;
  const size_t bytes = (static_cast<size_t>(width) * static_cast<size_t>(height) + 1) * 4;
  void* view = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (view == MAP_FAILED) return nullptr;
  return std::shared_ptr<IconPixels>(new IconPixels(width, height, static_cast<uint8_t*>(view), bytes));
}

IconPixels::~IconPixels() { munmap(bits_, mappedBytes_); }

}  // namespace Zeq::Services::Launcher
