#include "tests/support/lock_holder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/shared_lock.h"

namespace velora::testing {

SharedLockHolder::SharedLockHolder(const char16_t* regionName) {
  int ready[2];
  if (pipe(ready) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    const HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, ce::kSharedLockSize, regionName);
    void* area = mapping == nullptr ? nullptr : MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (area == nullptr || !ce::InitializeSharedLock(area) || !ce::EnterSharedLock(area, std::chrono::seconds(1))) {
      _exit(1);
    }
    const char taken = 'y';
    if (write(ready[1], &taken, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char taken = 0;
  held_ = pid_ > 0 && read(ready[0], &taken, 1) == 1;
  close(ready[0]);
}

SharedLockHolder::~SharedLockHolder() { Kill(); }

void SharedLockHolder::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

}  // namespace velora::testing
