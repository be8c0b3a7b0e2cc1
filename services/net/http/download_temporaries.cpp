#include "services/net/http/download_temporaries.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace Velora::Services::HTTP {
namespace {

// What mkstemp puts in place of the X's.
constexpr size_t kUniqueLength = 6;
// A file made is removed by a clean-up before it is locked only when another
// download to the same target starts in that instant; a few tries outlast it.
constexpr int kMakeAttempts = 8;

std::string NamePrefix(std::string_view target) {
  return "." + std::string(target) + "." + DownloadTemporary::kMark + ".";
}

bool IsUniquePart(std::string_view part) {
  return part.size() == kUniqueLength && std::all_of(part.begin(), part.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

// Whether `name` is one that Make gives a file of `target`.
bool IsTemporaryName(std::string_view name, std::string_view target) {
  const std::string prefix = NamePrefix(target);
  return name.size() == prefix.size() + kUniqueLength && name.starts_with(prefix) &&
         IsUniquePart(name.substr(prefix.size()));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `path` still names the file open on `fd`.
bool StillNamed(int fd, const std::filesystem::path& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && SameFile(opened, named);
}

// Removes the file when it is a regular file whose lock nobody holds: a
// download that still writes it holds the lock, one that was killed has lost
// it with its process.
void RemoveIfAbandoned(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat status {};
  // The name is checked again under the lock: between the listing and the
  // lock, another download may have removed the file and made a new one.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      StillNamed(fd, path)) {
    ::unlink(path.c_str());
  }
  ::close(fd);
}

void RemoveStale(const std::filesystem::path& target) {
  const std::string targetName = target.filename().string();
  std::error_code error;
  std::filesystem::directory_iterator entries(target.parent_path(), error);
  if (error) return;
  for (const std::filesystem::directory_entry& entry : entries) {
    if (IsTemporaryName(entry.path().filename().string(), targetName)) RemoveIfAbandoned(entry.path());
  }
}

}  // namespace

std::optional<DownloadTemporary> DownloadTemporary::Make(const std::filesystem::path& target) {
  RemoveStale(target);
  const std::string pattern = (target.parent_path() / (NamePrefix(target.filename().string()) + "XXXXXX")).string();
  for (int attempt = 0; attempt < kMakeAttempts; ++attempt) {
    std::string name = pattern;
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      // Taken by another download's clean-up, which removes it.
      if (errno == EWOULDBLOCK) {
        ::close(fd);
        continue;
      }
      // A file system without locks: the file is written unlocked, and no
      // clean-up there can take a lock to remove it either.
      ::close(fd);
      return DownloadTemporary(std::filesystem::path(std::move(name)), -1);
    }
    // A clean-up that took the lock first has removed the file.
    if (!StillNamed(fd, name)) {
      ::close(fd);
      continue;
    }
    return DownloadTemporary(std::filesystem::path(std::move(name)), fd);
  }
  return std::nullopt;
}

DownloadTemporary::~DownloadTemporary() {
  if (lock_ >= 0) ::close(lock_);
}

DownloadTemporary::DownloadTemporary(DownloadTemporary&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::exchange(other.lock_, -1)) {}

DownloadTemporary& DownloadTemporary::operator=(DownloadTemporary&& other) noexcept {
  if (this != &other) {
    if (lock_ >= 0) ::close(lock_);
    path_ = std::move(other.path_);
    lock_ = std::exchange(other.lock_, -1);
  }
  return *this;
}

}  // namespace Velora::Services::HTTP
