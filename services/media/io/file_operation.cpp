#include "services/media/io/file_operation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/ce/files/paths.h"

namespace Velora::IO {
namespace {

std::optional<std::filesystem::path> HostPath(const Velora::string& path) {
  if (path.length() == 0) return std::nullopt;
  return ce::MapPath(path.view());
}

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

}  // namespace

bool FileOperation::FindFile(const Velora::string& path) const {
  const auto host = HostPath(path);
  if (!host) return true;
  const int fd = open(host->c_str(), O_RDONLY | O_CLOEXEC);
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
  const int fd = host ? open(host->c_str(), O_RDONLY | O_CLOEXEC) : -1;
  struct stat status {};
  const bool isFile = fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  if (!isFile) {
    if (fd >= 0) close(fd);
    std::fputs("file handle is invalid NULL \r\n", stdout);
    return -1;
  }
  close(fd);
  const auto size = static_cast<int32_t>(static_cast<uint32_t>(status.st_size));
  std::printf("File Size: %d\r\n", size);
  return size;
}

}  // namespace Velora::IO
