#include "services/media/io/file_operation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/ce/errors.h"
#include "platform/ce/files/paths.h"

namespace Velora::IO {
namespace {

std::optional<std::filesystem::path> HostPath(const Velora::string& path) {
  if (path.length() == 0) return std::nullopt;
  return ce::MapPath(path.view());
}

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// Without waiting for a writer: a pipe in the file system must not hold the
// caller, who only asks about the file.
int OpenForReading(const std::filesystem::path& host) { return open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }

// Why an open handle has no size: a pipe, socket or device is no disk file;
// a handle whose status cannot be read failed in the file system.
DWORD SizeError(int statResult) { return statResult != 0 ? ERROR_GEN_FAILURE : ERROR_NOT_SUPPORTED; }

}  // namespace

bool FileOperation::FindFile(const Velora::string& path) const {
  const auto host = HostPath(path);
  if (!host) return true;
  const int fd = OpenForReading(*host);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  if (errno != ENOENT) return true;
  // ENOENT covers both; only a missing file in an existing folder is "not found".
  struct stat folder {};
  return !(stat(host->parent_path().c_str(), &folder) == 0 && S_ISDIR(folder.st_mode));
}

bool FileOperation::DelDir(const Velora::string& path) const {
  const auto host = HostPath(path);
  return host && rmdir(host->c_str()) == 0;
}

bool FileOperation::DelFile(const Velora::string& path) const {
  const auto host = HostPath(path);
  if (!host) return false;
  struct stat status {};
  if (lstat(host->c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  // A read-only file is made writable first, as the platform needs it to be.
  if ((status.st_mode & kWriteBits) == 0) chmod(host->c_str(), status.st_mode | S_IWUSR);
  return unlink(host->c_str()) == 0;
}

bool FileOperation::Move(const Velora::string& source, const Velora::string& destination) const {
  const auto from = HostPath(source);
  const auto to = HostPath(destination);
  return from && to && rename(from->c_str(), to->c_str()) == 0;
}

int32_t FileOperation::FileSize(const Velora::string& path) const {
  const auto host = HostPath(path);
  const int fd = host ? OpenForReading(*host) : -1;
  struct stat status {};
  const int statResult = fd >= 0 ? fstat(fd, &status) : -1;
  // The platform opens files only: a folder fails to open as a missing file does.
  if (fd < 0 || (statResult == 0 && S_ISDIR(status.st_mode))) {
    if (fd >= 0) close(fd);
    std::fputs("file handle is invalid NULL \r\n", stdout);
    return -1;
  }
  int32_t size = -1;
  if (statResult == 0 && S_ISREG(status.st_mode)) {
    size = static_cast<int32_t>(static_cast<uint32_t>(status.st_size));
  } else {
    std::printf("Error when getting file size: %d\r\n", static_cast<int>(SizeError(statResult)));
  }
  std::printf("File Size: %d\r\n", size);
  close(fd);
  return size;
}

}  // namespace Velora::IO
