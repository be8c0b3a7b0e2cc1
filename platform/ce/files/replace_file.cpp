#include "platform/ce/files/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/ce/change_points.h"
#include "platform/ce/files/regular_file.h"
#include "platform/ce/files/writer_temporaries.h"

namespace ce {
namespace {

int WriteAll(int fd, std::span<const uint8_t> bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<size_t>(n);
  }
  return 0;
}

enum class Placing { kRename, kLink };

// What mkostemp makes.
constexpr mode_t kPrivateFile = 0600;

// Writes the bytes to a new file beside `path` (named by the mkstemp
// template `temporary`) with the permissions `mode` and puts it there:
// renamed over what is there, or linked where nothing is (the temporary name
// then goes). Answers 0 or an errno; no temporary file is left.
int WriteBeside(const std::filesystem::path& path, std::span<const uint8_t> bytes, Placing placing,
                std::string temporary, mode_t mode) {
  // Made private (0600) from the start; opened up, when asked, before any
  // byte is in it.
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  int error = mode == kPrivateFile || fchmod(fd, mode) == 0 ? WriteAll(fd, bytes) : errno;
  if (close(fd) != 0 && error == 0) error = errno;
  ReachChangePoint("file written beside");
  if (error == 0 && placing == Placing::kRename) {
    if (rename(temporary.c_str(), path.c_str()) == 0) return 0;
    error = errno;
  }
  if (error == 0 && link(temporary.c_str(), path.c_str()) != 0) error = errno;
  unlink(temporary.c_str());
  return error;
}

}  // namespace

int ReplaceFileContents(const std::filesystem::path& path, std::span<const uint8_t> bytes, mode_t mode) {
  if (!path.has_filename()) return ENOENT;
  return WriteBeside(path, bytes, Placing::kRename, path.string() + ".XXXXXX", mode);
}

int CreateFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  if (!path.has_filename()) return ENOENT;
  // A link, unlike a rename, never replaces what is there. The temporary
  // names its writer: one killed before it linked leaves it for others to
  // remove.
  return WriteBeside(path, bytes, Placing::kLink, WriterTemporaryTemplate(path), kPrivateFile);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t limit, int* error) {
  int failed = 0;
  std::optional<std::vector<uint8_t>> bytes;
  const int fd = OpenRegularFile(path, O_RDONLY);
  struct stat info {};
  if (fd < 0) {
    failed = errno;
  } else if (fstat(fd, &info) != 0) {
    failed = errno;
  } else if (static_cast<uint64_t>(info.st_size) > limit) {
    failed = EFBIG;
  } else {
    bytes.emplace(static_cast<size_t>(info.st_size));
    size_t done = 0;
    // The file is never written in place, so its size stays what fstat said.
    while (done < bytes->size()) {
      const ssize_t n = read(fd, bytes->data() + done, bytes->size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = errno;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    if (done != bytes->size()) {
      if (failed == 0) failed = EIO;
      bytes.reset();
    }
  }
  if (fd >= 0) close(fd);
  if (error != nullptr) *error = failed;
  return bytes;
}

}  // namespace ce
