#include "services/net/http/download_temporaries.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace Velora::Services::HTTP {
namespace {

// What mkstemp puts in place of the X's.
constexpr size_t kUniqueLength = 6;

struct InUse {
  std::mutex lock;
  std::set<std::filesystem::path> files;
};

InUse& TemporariesInUse() {
  static InUse inUse;
  return inUse;
}

bool IsUniquePart(std::string_view part) {
  return part.size() == kUniqueLength && std::all_of(part.begin(), part.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

// Whether `name` is one that MakeDownloadTemporary gives a file of `target`.
bool IsTemporaryName(std::string_view name, std::string_view target) {
  const std::string prefix = "." + std::string(target) + ".";
  return name.size() == prefix.size() + kUniqueLength && name.starts_with(prefix) &&
         IsUniquePart(name.substr(prefix.size()));
}

// Called with the files in use locked, so that none is made meanwhile.
void RemoveStale(const std::filesystem::path& target, const std::set<std::filesystem::path>& inUse) {
  const std::string targetName = target.filename().string();
  std::error_code error;
  std::filesystem::directory_iterator entries(target.parent_path(), error);
  if (error) return;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::filesystem::path& path = entry.path();
    if (!IsTemporaryName(path.filename().string(), targetName) || inUse.contains(path)) continue;
    // A folder or a link of that name was not made by a download.
    std::error_code ignored;
    if (entry.is_symlink(ignored) || !entry.is_regular_file(ignored)) continue;
    std::filesystem::remove(path, ignored);
  }
}

}  // namespace

std::optional<std::filesystem::path> MakeDownloadTemporary(const std::filesystem::path& target) {
  InUse& inUse = TemporariesInUse();
  std::lock_guard hold(inUse.lock);
  RemoveStale(target, inUse.files);
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  std::filesystem::path temporary(pattern);
  inUse.files.insert(temporary);
  return temporary;
}

void ReleaseDownloadTemporary(const std::filesystem::path& temporary) {
  InUse& inUse = TemporariesInUse();
  std::lock_guard hold(inUse.lock);
  inUse.files.erase(temporary);
}

}  // namespace Velora::Services::HTTP
