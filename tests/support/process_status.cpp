/*
 * Reads another process's /proc files with plain open and read, so a task that has just gone gives
 * empty text instead of an exception, and every query answers "none", 0 or false then. StatFields
 * cuts /proc/PID/stat after the last ')' so that a command name holding spaces cannot shift the
 * fields. The status queries scan /proc/PID/status line by line for a "Name:" prefix.
 * LeaveNoDescriptorFree answers the soft limit that GiveDescriptorsBack later restores. ThreadPeak
 * runs a thread that polls LiveThreads about once a millisecond until Stop joins it.
 */
#include "tests/support/process_status.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

namespace velora::testing {

namespace {

// A /proc file's text, read by the system's own calls: empty when it cannot
// be read, as when its task has just gone (a stream's read would throw then).
std::string ProcText(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  std::array<char, 4096> buffer{};
  // Reads until end of file (0) or an error (-1); a read that fails midway keeps the text gathered
  // so far.
  for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
    text.append(buffer.data(), static_cast<size_t>(got));
  }
  close(fd);
  return text;
}

// The fields of a /proc stat file after the name, which may hold spaces and
// ends at the last parenthesis: the first is field 3, the state. None when
// the file cannot be read.
std::vector<std::string> StatFields(const std::filesystem::path& file) {
  const std::string text = ProcText(file);
  // The last ')' is searched because the name itself may hold one: for "42 (a) b) S 1 ..." the
  // rest is " S 1 ...", so fields[0] is "S".
  const size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string::npos) return {};
  std::istringstream words(text.substr(nameEnd + 1));
  return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// Field N of the stat file sits at index N - kFirstStatField of StatFields' answer.
constexpr size_t kFirstStatField = 3;

}  // namespace

std::optional<long> StatusField(pid_t pid, const std::string& name) {
  std::istringstream status(ProcText("/proc/" + std::to_string(pid) + "/status"));
  for (std::string line; std::getline(status, line);) {
    // A prefix test on "Name:" keeps a longer field that begins with the same name from matching;
    // stol skips the tab and stops at " kB", so "VmRSS:\t 1234 kB" gives 1234.
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return std::nullopt;
}

uint64_t PendingSignals(pid_t pid) {
  std::istringstream status(ProcText("/proc/" + std::to_string(pid) + "/status"));
  const std::string field = "ShdPnd:";
  for (std::string line; std::getline(status, line);) {
    // ShdPnd is a hexadecimal mask: "0000000000000100" is 0x100, bit 8, which is signal 9.
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(field.size()), nullptr, 16);
  }
  return 0;
}

bool IsStopped(pid_t pid) {
  const std::vector<std::string> fields = StatFields("/proc/" + std::to_string(pid) + "/stat");
  // State "T" is stopped; a gone process gives no fields and so false.
  return !fields.empty() && fields[0] == "T";
}

std::vector<pid_t> ProcessesWith(const std::vector<std::string>& words) {
  std::vector<pid_t> found;
  std::error_code error;
  // The error_code overloads end the listing quietly when /proc changes under it, rather than
  // throwing.
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Only all-digit entries are processes; "self", "sys" and the like are skipped.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(name));
    // cmdline separates arguments with NUL bytes, so a word without a NUL can only be found within
    // a single argument.
    const std::string line = ProcText(it->path() / "cmdline");
    const std::vector<std::string> fields = StatFields(it->path() / "stat");
    // A zombie ("Z") or a process gone before its stat was read is left out.
    if (fields.empty() || fields[0] == "Z") continue;
    // With no words, all_of is true and every live process is listed.
    if (std::all_of(words.begin(), words.end(), [&](const std::string& word) {
          return line.find(word) != std::string::npos;
        })) {
      found.push_back(pid);
    }
  }
  return found;
}

std::optional<rlim_t> LeaveNoDescriptorFree(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd/";
  rlimit limit{};
  if (prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0) return std::nullopt;
  const rlim_t before = limit.rlim_cur;
  rlim_t lowestFree = 0;
  std::error_code error;
  // Counts descriptors open without a gap from 0: with 0, 1, 2 and 4 open, lowestFree stops at 3,
  // and a soft limit of 3 makes the next open fail with EMFILE even though 4 is already taken.
  while (lowestFree < before && std::filesystem::symlink_status(folder + std::to_string(lowestFree), error).type() ==
                                    std::filesystem::file_type::symlink) {
    ++lowestFree;
  }
  limit.rlim_cur = lowestFree;
  if (prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) != 0) return std::nullopt;
  return before;
}

bool GiveDescriptorsBack(pid_t pid, rlim_t softLimit) {
  rlimit limit{};
  // The limits are read first so that the hard limit is written back unchanged.
  if (prlimit(pid, RLIMIT_NOFILE, nullptr, &limit) != 0) return false;
  limit.rlim_cur = softLimit;
  return prlimit(pid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

bool HasFileOpen(pid_t pid, const std::filesystem::path& file) {
  std::error_code error;
  // The kernel's fd links name resolved paths, so the wanted path is resolved the same way before
  // comparing.
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(file, error);
  if (error) return false;
  // The listing ends with an error, not an exception, when the process goes
  // while it is read.
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
       it.increment(error)) {
    std::error_code linkError;
    // A descriptor closed meanwhile gives an empty path and a link error, which never equals
    // `wanted`.
    if (std::filesystem::read_symlink(it->path(), linkError) == wanted) return true;
  }
  return false;
}

std::optional<std::chrono::milliseconds> CpuTime(pid_t pid) {
  // utime and stime are fields 14 and 15.
  constexpr size_t kUserTime = 14 - kFirstStatField;
  constexpr size_t kSystemTime = 15 - kFirstStatField;
  const std::vector<std::string> fields = StatFields("/proc/" + std::to_string(pid) + "/stat");
  if (fields.size() <= kSystemTime) return std::nullopt;
  const long ticks = std::stol(fields[kUserTime]) + std::stol(fields[kSystemTime]);
  // Clock ticks become milliseconds, multiplying first so no precision is lost: 250 ticks at 100
  // per second give 2500 ms.
  return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

std::optional<long> LiveThreads(pid_t pid) {
  constexpr size_t kFlags = 9 - kFirstStatField;
  constexpr unsigned long kExiting = 0x4;  // PF_EXITING
  std::error_code error;
  std::filesystem::directory_iterator task("/proc/" + std::to_string(pid) + "/task", error);
  if (error) return std::nullopt;
  long live = 0;
  // A task that goes while it is read is simply not counted.
  for (; !error && task != std::filesystem::directory_iterator(); task.increment(error)) {
    const std::vector<std::string> fields = StatFields(task->path() / "stat");
    // A task whose stat is gone gives no fields and is not counted.
    if (fields.size() > kFlags && (std::stoul(fields[kFlags]) & kExiting) == 0) ++live;
  }
  return live;
}

ThreadPeak::ThreadPeak(pid_t pid)
    : reader_([this, pid] {
        while (!stop_) {
          // Only this reader thread writes peak_, so reading and then storing the maximum cannot
          // lose a higher value written by another thread.
          if (const auto threads = LiveThreads(pid)) peak_ = std::max(peak_.load(), *threads);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }) {}

ThreadPeak::~ThreadPeak() { Stop(); }

// Calling Stop again finds the reader already joined and answers the same peak; the destructor
// relies on this.
long ThreadPeak::Stop() {
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  return peak_;
}

}  // namespace velora::testing
