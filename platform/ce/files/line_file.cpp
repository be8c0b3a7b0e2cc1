#include "platform/ce/files/line_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <thread>

#include "platform/ce/files/regular_file.h"
#include "platform/ce/files/replace_file.h"
#include "platform/ce/files/writer_temporaries.h"

namespace ce {
namespace {

// How long an append waits for another's lock on its file: a trim holds it
// for milliseconds, and a writer stopped while holding it (a debugger,
// Ctrl-Z) costs only this append.
constexpr std::chrono::seconds kLockWait{2};

// The line, ending in its line break, in one write: on an O_APPEND
// descriptor it lands whole at the end, so lines of processes writing at the
// same time never interleave. 0 or an errno.
int WriteLine(int fd, const std::string& whole) {
  const ssize_t written = write(fd, whole.data(), whole.size());
  if (written < 0) return errno;
  return written == static_cast<ssize_t>(whole.size()) ? 0 : ENOSPC;
}

// Takes the exclusive lock on fd, waiting until `deadline` at most; 0 or an
// errno (EWOULDBLOCK when it stayed held).
int LockBy(int fd, std::chrono::steady_clock::time_point deadline) {
  auto pause = std::chrono::microseconds(50);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return errno;
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
  }
  return 0;
}

// The file that `file` names now, opened to append and read and locked
// exclusively, with its status as locked in `info`; -1 with errno. A trim
// renames a new file in place of the one an append may have opened and
// waited on: that one is let go for the new.
int OpenLocked(const std::filesystem::path& file, struct stat* info) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    const int fd = OpenRegularFile(file, O_RDWR | O_APPEND | O_CREAT, 0600);
    if (fd < 0) return -1;
    int failed = LockBy(fd, deadline);
    if (failed == 0 && fstat(fd, info) != 0) failed = errno;
    if (failed == 0 && info->st_nlink > 0) return fd;
    close(fd);
    if (failed == 0 && std::chrono::steady_clock::now() >= deadline) failed = EWOULDBLOCK;
    if (failed != 0) {
      errno = failed;
      return -1;
    }
  }
}

// The lines of the file at fd (`size` bytes) that lie whole within its last
// `keep` bytes, then `whole`; nullopt with `error` when they cannot be read.
std::optional<std::string> NewestLines(int fd, size_t size, size_t keep, std::string_view whole, int* error) {
  // From one byte before the kept part, which tells whether it starts a line.
  const size_t from = size > keep ? size - keep - 1 : 0;
  std::string text(size - from, '\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(from + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : EIO;
      return std::nullopt;
    }
    done += static_cast<size_t>(n);
  }
  size_t start = 0;
  if (from > 0) {
    const size_t lineEnd = text.find('\n');
    start = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
  }
  text.erase(0, start);
  text += whole;
  return text;
}

}  // namespace

bool AppendLineToFile(const std::filesystem::path& file, std::string_view line, int* error) {
  std::string whole(line);
  whole += '\n';
  const int fd = OpenRegularFile(file, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) {
    if (error != nullptr) *error = errno;
    return false;
  }
  int failed = WriteLine(fd, whole);
  if (close(fd) != 0 && failed == 0) failed = errno;
  if (error != nullptr) *error = failed;
  return failed == 0;
}

bool AppendLineKeepingNewest(const std::filesystem::path& file, std::string_view line, size_t limit, int* error) {
  std::string whole(line);
  whole += '\n';
  int failed = 0;
  // Every append holds the lock, so the size stays as locked until it is let go.
  struct stat info {};
  const int fd = OpenLocked(file, &info);
  if (fd < 0) {
    failed = errno;
  } else if (static_cast<size_t>(info.st_size) + whole.size() <= limit) {
    failed = WriteLine(fd, whole);
  } else if (const auto kept = NewestLines(fd, static_cast<size_t>(info.st_size), limit / 2, whole, &failed)) {
    // Temporaries of trims killed before they renamed go with the next.
    RemoveEndedWritersTemporaries(file.parent_path());
    failed = ReplaceFileContentsAsWriter(file, std::span(reinterpret_cast<const uint8_t*>(kept->data()), kept->size()));
  }
  // Closing lets go of the lock.
  if (fd >= 0 && close(fd) != 0 && failed == 0) failed = errno;
  if (error != nullptr) *error = failed;
  return failed == 0;
}

std::optional<std::vector<std::string>> ReadFileLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  int error = 0;
  const auto bytes = ReadWholeFile(file, std::numeric_limits<size_t>::max(), &error);
  if (!bytes) {
    if (error == ENOENT) return lines;
    return std::nullopt;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

}  // namespace ce
