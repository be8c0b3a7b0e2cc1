#include "platform/ce/kernel/pid_namespace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

#include "platform/ce/files/decimal_name.h"

namespace ce {

uint64_t OwnPidNamespace() {
  // The namespace is stored before the pid that it belongs to, so that a pid
  // read as this process's comes with its namespace.
  static std::atomic<pid_t> knownPid{0};
  static std::atomic<uint64_t> knownNamespace{0};
  const pid_t self = getpid();
  if (knownPid.load(std::memory_order_acquire) == self) return knownNamespace.load(std::memory_order_relaxed);
  uint64_t pidNamespace = 0;
  // A /proc mounted for another namespace names this process by another pid,
  // or by none: its pids are not this process's.
  char name[32];
  const ssize_t length = readlink("/proc/self", name, sizeof name);
  struct stat entry {};
  if (length > 0 && DecimalOf<pid_t>(std::string_view(name, static_cast<size_t>(length))) == self &&
      stat("/proc/self/ns/pid", &entry) == 0) {
    pidNamespace = entry.st_ino;
  }
  knownNamespace.store(pidNamespace, std::memory_order_relaxed);
  knownPid.store(self, std::memory_order_release);
  return pidNamespace;
}

}  // namespace ce
