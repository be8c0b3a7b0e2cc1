#include "platform/ce/files/lock_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ce/files/decimal_name.h"
#include "platform/ce/files/regular_file.h"
#include "platform/ce/kernel/process_start.h"

namespace ce {
namespace {

// The text of a /proc file, read whole; none when it cannot be.
std::optional<std::string> ReadProcText(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  int error = 0;
  std::optional<std::string> text = ReadToEnd(fd, &error);
  close(fd);
  return text;
}

// The file as the kernel's lists of locks name it: "MAJOR:MINOR:INODE",
// the device's numbers in hexadecimal.
std::string LockedFileName(const struct stat& file) {
  char name[64];
  std::snprintf(name,
                sizeof name,
                "%02x:%02x:%llu",
                major(file.st_dev),
                minor(file.st_dev),
                static_cast<unsigned long long>(file.st_ino));
  return name;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while ((at = line.find_first_not_of(" \t", at)) != std::string_view::npos) {
    const size_t end = std::min(line.find_first_of(" \t", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// The pid that a lock's line names ("1: FLOCK  ADVISORY  WRITE 1234
// fe:00:5678 0 EOF", as /proc/locks and fdinfo's "lock:" lines show it;
// a waiter's has "->" before its kind) when it is a flock held on the file
// `fileName` names that keeps out a shared lock, or with `exclusive` any;
// none for any other line.
std::optional<pid_t> HeldFlockTaker(std::string_view line, const std::string& fileName, bool exclusive) {
  const std::vector<std::string_view> words = Words(line);
  if (words.size() < 6 || words[1] != "FLOCK" || words[5] != fileName) return std::nullopt;
  if (words[3] != "WRITE" && !(exclusive && words[3] == "READ")) return std::nullopt;
  const auto pid = DecimalOf<pid_t>(words[4]);
  if (!pid || *pid <= 0) return std::nullopt;
  return pid;
}

// The lines of `text` that begin with `prefix`, without it.
std::vector<std::string_view> LinesBeginningWith(std::string_view text, std::string_view prefix) {
  std::vector<std::string_view> lines;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(begin, end - begin);
    if (line.starts_with(prefix)) lines.push_back(line.substr(prefix.size()));
    begin = end + 1;
  }
  return lines;
}

// Whether process `pid` has a descriptor on `file` whose open file holds
// such a flock. fdinfo lists the locks of that very open file, so that the
// lock is the process's own: the pid /proc/locks names is the one that took
// it, which may have ended since, leaving its descriptor to a child and its
// pid to a later process.
bool HoldsThroughItsDescriptor(pid_t pid, const struct stat& file, const std::string& fileName, bool exclusive) {
  const std::string entry = "/proc/" + std::to_string(pid);
  DIR* const descriptors = opendir((entry + "/fd").c_str());
  if (descriptors == nullptr) return false;
  bool holds = false;
  while (!holds) {
    const dirent* descriptor = readdir(descriptors);
    if (descriptor == nullptr) break;
    // The descriptor's link followed: the file it has open.
    struct stat target {};
    if (fstatat(dirfd(descriptors), descriptor->d_name, &target, 0) != 0 || target.st_dev != file.st_dev ||
        target.st_ino != file.st_ino) {
      continue;
    }
    const auto info = ReadProcText(entry + "/fdinfo/" + descriptor->d_name);
    holds = info && std::ranges::any_of(LinesBeginningWith(*info, "lock:"), [&](std::string_view lock) {
              return HeldFlockTaker(lock, fileName, exclusive).has_value();
            });
  }
  closedir(descriptors);
  return holds;
}

}  // namespace

std::optional<pid_t> StoppedFlockHolder(const std::filesystem::path& file, bool exclusive) {
  struct stat info {};
  if (lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const std::string fileName = LockedFileName(info);
  const auto locks = ReadProcText("/proc/locks");
  if (!locks) return std::nullopt;
  for (const std::string_view line : LinesBeginningWith(*locks, "")) {
    const auto taker = HeldFlockTaker(line, fileName, exclusive);
    // Stopped first: a process that stays stopped takes no lock and lets
    // go of none, so one found holding it just after it was found stopped
    // holds it while stopped (unless it was let go on in that instant).
    if (taker && ReadProcessStart(*taker).stopped && HoldsThroughItsDescriptor(*taker, info, fileName, exclusive)) {
      return taker;
    }
  }
  return std::nullopt;
}

}  // namespace ce
