#include "platform/ce/files/line_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/ce/change_points.h"
#include "platform/ce/files/lock_holders.h"
#include "platform/ce/files/regular_file.h"
#include "platform/ce/velora_assert.h"

namespace ce {
namespace {

// How long an append waits for another's lock on its file, and a reader for
// the trims and appends to pass: a trim holds it for milliseconds, and a
// program stopped while holding it (a debugger, Ctrl-Z), as a writer or as
// a reader, costs only this call.
constexpr std::chrono::seconds kLockWait{2};
// What a call that gave up after that wait knows of the lock.
constexpr char kLockHeldWords[] = "another program has held it locked for over two seconds";

// Marks the start of a file's lines while a trim moves them: a trim cut
// short leaves what it had moved before the mark, and readers, and the next
// trim, skip all up to it. No line holds one.
constexpr char kTrimMark = '\0';

// The line as written: its line break after it, and a space for any trim
// mark in it.
std::string WholeLine(std::string_view line) {
  std::string whole(line);
  std::ranges::replace(whole, kTrimMark, ' ');
  whole += '\n';
  return whole;
}

// The line, ending in its line break, in one write: on an O_APPEND
// descriptor it lands whole at the end, so lines of processes writing at the
// same time never interleave. 0 or an errno.
int WriteLine(int fd, const std::string& whole) {
  const ssize_t written = write(fd, whole.data(), whole.size());
  if (written < 0) return errno;
  return written == static_cast<ssize_t>(whole.size()) ? 0 : ENOSPC;
}

// Writes all of `bytes` at `offset`; 0 or an errno (ENOSPC for a write cut
// short).
int WriteAt(int fd, std::string_view bytes, size_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Reads `length` bytes at `offset`; nullopt with `error` when they cannot be.
std::optional<std::string> ReadAt(int fd, size_t offset, size_t length, int* error) {
  std::string text(length, '\0');
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = n < 0 ? errno : EIO;
      return std::nullopt;
    }
    done += static_cast<size_t>(n);
  }
  return text;
}

// Takes the lock `operation` names (LOCK_EX, LOCK_SH) on fd, waiting until
// `deadline` at most; 0 or an errno (EWOULDBLOCK when it stayed held).
int LockBy(int fd, int operation, std::chrono::steady_clock::time_point deadline) {
  auto pause = std::chrono::microseconds(50);
  while (flock(fd, operation | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return errno;
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
  }
  return 0;
}

// The file that `file` names now, opened to read and write and locked
// exclusively, with its status as locked in `info`; -1 with errno. A file
// removed while an append waited on it is let go for the one its name now
// gives.
int OpenLocked(const std::filesystem::path& file, struct stat* info) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    const int fd = OpenRegularFile(file, O_RDWR | O_CREAT, 0600);
    if (fd < 0) return -1;
    int failed = LockBy(fd, LOCK_EX, deadline);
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

// Drops the oldest lines of the locked file at fd (`size` bytes), keeping
// those that lie whole within its last `keep` bytes and after any trim mark,
// and at most half of the file, so that they move to the front without
// overwriting themselves. In place, so that it needs no room on the disk:
// the mark goes before the kept lines, they are copied to the front, and
// the file is cut after them. The new size, or nullopt with `error`.
std::optional<size_t> TrimInPlace(int fd, size_t size, size_t keep, int* error) {
  keep = std::min(keep, (size - 1) / 2);
  // From one byte before the kept part, which tells whether it starts a line.
  const size_t from = size - keep - 1;
  const auto text = ReadAt(fd, from, keep + 1, error);
  if (!text) return std::nullopt;
  const size_t lineEnd = text->find('\n');
  size_t start = lineEnd == std::string::npos ? text->size() : lineEnd + 1;
  if (const size_t mark = text->rfind(kTrimMark); mark != std::string::npos) start = std::max(start, mark + 1);
  const std::string_view kept = std::string_view(*text).substr(start);
  // The mark lies before the kept lines' place in the file and after their
  // new one.
  VELORA_ASSERT(from + start >= kept.size() + 1);
  if ((*error = WriteAt(fd, std::string_view(&kTrimMark, 1), from + start - 1)) != 0) return std::nullopt;
  if ((*error = WriteAt(fd, kept, 0)) != 0) return std::nullopt;
  ReachChangePoint("lines moved to the front");
  if (ftruncate(fd, static_cast<off_t>(kept.size())) != 0) {
    *error = errno;
    return std::nullopt;
  }
  return kept.size();
}

}  // namespace

bool AppendLineToFile(const std::filesystem::path& file, std::string_view line, int* error) {
  const std::string whole = WholeLine(line);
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
  const std::string whole = WholeLine(line);
  int failed = 0;
  // Every append holds the lock, so the size stays as locked until it is let
  // go, and the line goes at the end written at that size.
  struct stat info {};
  const int fd = OpenLocked(file, &info);
  if (fd < 0) {
    failed = errno;
  } else {
    std::optional<size_t> size = static_cast<size_t>(info.st_size);
    if (*size > 0 && *size + whole.size() > limit) size = TrimInPlace(fd, *size, limit / 2, &failed);
    // A line cut short by a full disk is taken away again.
    if (size && (failed = WriteAt(fd, whole, *size)) != 0 && ftruncate(fd, static_cast<off_t>(*size)) != 0) {
      failed = errno;
    }
  }
  // Closing lets go of the lock.
  if (fd >= 0 && close(fd) != 0 && failed == 0) failed = errno;
  if (error != nullptr) *error = failed;
  return failed == 0;
}

std::optional<std::vector<std::string>> ReadFileLines(const std::filesystem::path& file, int* error) {
  std::vector<std::string> lines;
  const int fd = OpenRegularFile(file, O_RDONLY);
  if (fd < 0) {
    if (errno == ENOENT) return lines;
    if (error != nullptr) *error = errno;
    return std::nullopt;
  }
  // Shared, so that no trim or append is half done while the lines are read.
  int failed = LockBy(fd, LOCK_SH, std::chrono::steady_clock::now() + kLockWait);
  const auto bytes = failed == 0 ? ReadToEnd(fd, &failed) : std::nullopt;
  close(fd);
  if (!bytes) {
    if (error != nullptr) *error = failed;
    return std::nullopt;
  }
  std::string_view text = *bytes;
  if (const size_t mark = text.rfind(kTrimMark); mark != std::string_view::npos) text.remove_prefix(mark + 1);
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

std::string HeldLockReason(const std::filesystem::path& file, bool exclusive) {
  std::string reason = kLockHeldWords;
  if (const auto holder = StoppedFlockHolder(file, exclusive)) {
    reason += "; process " + std::to_string(*holder) + ", which holds it, is stopped";
  }
  return reason;
}

}  // namespace ce
