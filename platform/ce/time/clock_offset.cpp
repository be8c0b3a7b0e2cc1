#include "platform/ce/time/clock_offset.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/files/backed_file.h"
#include "platform/ce/files/device_root.h"

namespace ce {
namespace {

constexpr char kClockFile[] = "clock";

// The mapping of the root in force. While the root has no file, every read
// looks for it again: another process's first set makes it.
Mutex g_mutex;
uint64_t g_generation GUARDED_BY(g_mutex) = 0;
int64_t* g_offset GUARDED_BY(g_mutex) = nullptr;

void Unmap() REQUIRES(g_mutex) {
  if (g_offset != nullptr) munmap(g_offset, sizeof(int64_t));
  g_offset = nullptr;
}

// 0, or the errno that kept the file from being mapped.
int Map(bool create) REQUIRES(g_mutex) {
  const std::string file = (DeviceRoot() / kClockFile).string();
  const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
  if (fd < 0) return errno;
  // Growing the file only adds zeros, so two processes that both make it
  // agree; a block the disk could not give would fault at the first write.
  int error = BackFile(fd, sizeof(int64_t));
  if (error == 0) {
    void* at = mmap(nullptr, sizeof(int64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (at != MAP_FAILED) {
      g_offset = static_cast<int64_t*>(at);
    } else {
      error = errno;
    }
  }
  close(fd);
  return error;
}

// The mapped offset of the current root, or null with errno saying why.
int64_t* Current(bool create) REQUIRES(g_mutex) {
  const uint64_t generation = DeviceRootGeneration();
  if (generation != g_generation) {
    Unmap();
    g_generation = generation;
  }
  if (g_offset == nullptr) {
    if (const int error = Map(create); error != 0) errno = error;
  }
  return g_offset;
}

}  // namespace

int64_t ClockOffset() {
  MutexLock lock(g_mutex);
  int64_t* offset = Current(false);
  return offset == nullptr ? 0 : std::atomic_ref<int64_t>(*offset).load();
}

bool SetClockOffset(int64_t value) {
  MutexLock lock(g_mutex);
  int64_t* offset = Current(true);
  if (offset == nullptr) return false;
  std::atomic_ref<int64_t>(*offset).store(value);
  return true;
}

}  // namespace ce
