#include "services/net/http/download_temporaries.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/ce/text.h"
#include "platform/ce/velora_assert.h"

namespace Velora::Services::HTTP {
namespace {

// What mkstemp puts in place of the X's.
constexpr size_t kUniqueLength = 6;
// The hex digits of a shortened name's digest.
constexpr size_t kDigestDigits = 8;
// A file made is removed by a clean-up before it is locked only when another
// download to the same target starts in that instant; a few tries outlast it.
constexpr int kMakeAttempts = 8;

// The longest file name `folder` takes.
size_t LongestName(const std::filesystem::path& folder) {
  const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<size_t>(longest) : NAME_MAX;
}

// FNV-1a (32 bits) of the whole name as eight hex digits. It only tells apart
// long names that share their first bytes, and it is the same in every build
// (std::hash need not be), so that a clean-up finds what an earlier build of
// the program left.
std::string NameDigest(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (const char byte : name) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 16777619u;
  }
  char digits[kDigestDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", hash);
  return digits;
}

// The part of a temporary's name before the X's, for a target `target` in a
// folder that takes names of up to `longest` bytes. A folder too short for
// the mark and the digest gets a name it refuses, and so no temporary.
std::string NamePrefix(std::string_view target, size_t longest) {
  const std::string marked = "." + std::string(DownloadTemporary::kMark) + ".";
  const size_t fixed = 1 + marked.size() + kUniqueLength;
  if (fixed + target.size() <= longest) return "." + std::string(target) + marked;
  const size_t digest = 1 + kDigestDigits;  // "~" and the digits
  const size_t room = longest > fixed + digest ? longest - fixed - digest : 0;
  const std::string prefix =
      "." + std::string(target.substr(0, ce::Utf8CutLength(target, room))) + "~" + NameDigest(target) + marked;
  // A shortened name fits any folder that has room for the mark and the digest.
  VELORA_ASSERT(room == 0 || prefix.size() + kUniqueLength <= longest);
  return prefix;
}

bool IsUniquePart(std::string_view part) {
  return part.size() == kUniqueLength && std::all_of(part.begin(), part.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

// Whether `name` is one that Make gives a file whose name starts with `prefix`.
bool IsTemporaryName(std::string_view name, std::string_view prefix) {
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

void RemoveStale(const std::filesystem::path& folder, std::string_view prefix) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return;
  for (const std::filesystem::directory_entry& entry : entries) {
    if (IsTemporaryName(entry.path().filename().string(), prefix)) RemoveIfAbandoned(entry.path());
  }
}

}  // namespace

std::optional<DownloadTemporary> DownloadTemporary::Make(const std::filesystem::path& target) {
  const std::filesystem::path folder = target.parent_path();
  const std::string targetName = target.filename().string();
  const size_t longest = LongestName(folder);
  // Nothing could take the target's place.
  if (targetName.size() > longest) return std::nullopt;
  const std::string prefix = NamePrefix(targetName, longest);
  RemoveStale(folder, prefix);
  const std::string pattern = (folder / (prefix + "XXXXXX")).string();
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
