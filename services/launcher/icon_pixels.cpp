#include "services/launcher/icon_pixels.h"

#include <sys/mman.h>

#include <cstring>

#include "platform/ce/annotated_mutex.h"

namespace Zeq::Services::Launcher {
namespace {

// Mappings of icons that went, kept for the next icons of their size: every
// new icon past the cache's capacity evicts one, and unmapping it would stop
// every thread of the process to flush its address translations. Plain
// data, so that it outlives every thread that may still let an icon go.
class SpareMappings {
 public:
  // A kept mapping of that many bytes, zeroed; null when none is kept.
  uint8_t* Take(size_t bytes) {
    uint8_t* taken = nullptr;
    {
      ce::MutexLock hold(lock_);
      for (size_t at = 0; at < count_; ++at) {
        if (spare_[at].bytes != bytes) continue;
        taken = spare_[at].bits;
        spare_[at] = spare_[--count_];
        break;
      }
    }
    if (taken != nullptr) std::memset(taken, 0, bytes);
    return taken;
  }

  // Keeps the mapping when there is room; false when the caller must unmap it.
  bool Keep(uint8_t* bits, size_t bytes) {
    ce::MutexLock hold(lock_);
    if (count_ == kCapacity) return false;
    spare_[count_++] = {bits, bytes};
    return true;
  }

 private:
  static constexpr size_t kCapacity = 8;
  struct Spare {
    uint8_t* bits;
    size_t bytes;
  };
  ce::Mutex lock_;  // guards the fields below
  Spare spare_[kCapacity] GUARDED_BY(lock_) = {};
  size_t count_ GUARDED_BY(lock_) = 0;
};

SpareMappings g_spare;

}  // namespace

std::shared_ptr<IconPixels> IconPixels::Map(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return nullptr;
  const size_t bytes = (static_cast<size_t>(width) * static_cast<size_t>(height) + 1) * 4;
  uint8_t* bits = g_spare.Take(bytes);
  if (bits == nullptr) {
    void* view = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (view == MAP_FAILED) return nullptr;
    bits = static_cast<uint8_t*>(view);
  }
  return std::shared_ptr<IconPixels>(new IconPixels(width, height, bits, bytes));
}

IconPixels::~IconPixels() {
  if (!g_spare.Keep(bits_, mappedBytes_)) munmap(bits_, mappedBytes_);
}

}  // namespace Zeq::Services::Launcher
