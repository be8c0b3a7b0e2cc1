#include "platform/ce/kernel/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <string>
#include <string_view>

namespace ce {
namespace {

std::atomic<ProcessStart (*)(pid_t)> g_readForTest{nullptr};

ProcessStart Ended(int error) { return ProcessStart{ProcessStart::State::kEnded, 0, error}; }
ProcessStart Unknown(int error) { return ProcessStart{ProcessStart::State::kUnknown, 0, error}; }

// "pid (command) state ..." where the command may hold anything, spaces and
// parentheses too: the fields go on after its last ')'.
ProcessStart ParseStat(std::string_view stat) {
  const size_t commandEnd = stat.rfind(')');
  if (commandEnd == std::string_view::npos || commandEnd + 2 >= stat.size()) return Unknown(EIO);
  const char state = stat[commandEnd + 2];
  if (state == 'Z' || state == 'X' || state == 'x') return Ended(0);
  // The state is field 3; the start time field 22.
  size_t at = commandEnd + 2;
  for (int field = 3; field < 22; ++field) {
    at = stat.find(' ', at);
    if (at == std::string_view::npos) return Unknown(EIO);
    ++at;
  }
  uint64_t start = 0;
  const auto [end, error] = std::from_chars(stat.data() + at, stat.data() + stat.size(), start);
  if (error != std::errc()) return Unknown(EIO);
  return ProcessStart{ProcessStart::State::kRunning, start, 0, state == 'T' || state == 't'};
}

// The stat file at `path`, "/proc/PID/stat".
ProcessStart ReadStat(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // /proc has no entry for an id no process holds; anything else (no
  // descriptor, no memory, an entry kept from this user) says nothing about
  // the process.
  if (fd < 0) return errno == ENOENT || errno == ESRCH ? Ended(errno) : Unknown(errno);
  char buffer[1024];
  ssize_t n = 0;
  do {
    n = read(fd, buffer, sizeof buffer - 1);
  } while (n < 0 && errno == EINTR);
  const int readError = errno;
  close(fd);
  // A process reaped between the open and the read reads as ESRCH.
  if (n < 0) return readError == ESRCH ? Ended(ESRCH) : Unknown(readError);
  if (n == 0) return Ended(ESRCH);
  return ParseStat(std::string_view(buffer, static_cast<size_t>(n)));
}

}  // namespace

ProcessStart ReadProcessStart(pid_t pid) {
  if (const auto read = g_readForTest.load()) return read(pid);
  if (pid <= 0) return Ended(ESRCH);
  return ReadStat("/proc/" + std::to_string(pid) + "/stat");
}

void ReadProcessStartsThroughForTest(ProcessStart (*read)(pid_t)) { g_readForTest.store(read); }

std::optional<uint64_t> OwnProcessStart(int* error) {
  // The start is stored before the pid that it belongs to, so that a pid
  // read as this process's comes with its start.
  static std::atomic<pid_t> knownPid{0};
  static std::atomic<uint64_t> knownStart{0};
  const pid_t self = getpid();
  if (knownPid.load(std::memory_order_acquire) == self) return knownStart.load(std::memory_order_relaxed);
  const auto read = g_readForTest.load();
  const ProcessStart own = read != nullptr ? read(self) : ReadStat("/proc/self/stat");
  if (!own.running()) {
    // Its own entry missing says that there is no /proc to read.
    if (error != nullptr) *error = own.error != 0 ? own.error : ENOENT;
    return std::nullopt;
  }
  knownStart.store(own.start, std::memory_order_relaxed);
  knownPid.store(self, std::memory_order_release);
  return own.start;
}

}  // namespace ce
