#include "platform/ce/sqlite_open_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <new>
#include <utility>
#include <vector>

#include "platform/ce/annotated_mutex.h"

namespace ce::sqlite {
namespace {

struct FileKey {
  dev_t device;
  ino_t inode;
  auto operator<=>(const FileKey&) const = default;
};

struct Counted {
  size_t users = 0;
  // Taken descriptors whose count ended while the file was still open.
  std::vector<int> descriptors;
};

// Made on first use and never destroyed, for connections closed while the
// program exits; in static storage rather than on the heap, so that a
// library linking this that is unloaded leaves no block behind unreachable.
struct Table {
  Mutex mutex;  // guards files
  std::map<FileKey, Counted> files GUARDED_BY(mutex);
};

Table& TheTable() {
  alignas(Table) static unsigned char storage[sizeof(Table)];
  static Table* const table = new (storage) Table;
  return *table;
}

}  // namespace

OpenFile::OpenFile(const std::filesystem::path& file) {
  struct stat info {};
  if (stat(file.c_str(), &info) == 0) Count(info.st_dev, info.st_ino);
}

OpenFile::OpenFile(int descriptor) : descriptor_(descriptor) {
  struct stat info {};
  if (descriptor >= 0 && fstat(descriptor, &info) == 0) Count(info.st_dev, info.st_ino);
}

OpenFile::~OpenFile() { Leave(); }

OpenFile::OpenFile(OpenFile&& other) noexcept
    : counted_(std::exchange(other.counted_, false)),
      device_(other.device_),
      inode_(other.inode_),
      descriptor_(std::exchange(other.descriptor_, -1)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    Leave();
    counted_ = std::exchange(other.counted_, false);
    device_ = other.device_;
    inode_ = other.inode_;
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

void OpenFile::Count(dev_t device, ino_t inode) {
  device_ = device;
  inode_ = inode;
  counted_ = true;
  Table& table = TheTable();
  MutexLock lock(table.mutex);
  ++table.files[{device_, inode_}].users;
}

void OpenFile::Leave() {
  const int descriptor = std::exchange(descriptor_, -1);
  if (!std::exchange(counted_, false)) {
    // A file that could not be looked at has no count to keep it.
    if (descriptor >= 0) close(descriptor);
    return;
  }
  // Closed under the lock, so that no connection of another thread counts
  // the file and takes SQLite's locks in between.
  Table& table = TheTable();
  MutexLock lock(table.mutex);
  const auto at = table.files.find({device_, inode_});
  if (descriptor >= 0) at->second.descriptors.push_back(descriptor);
  if (--at->second.users > 0) return;
  for (const int kept : at->second.descriptors) close(kept);
  table.files.erase(at);
}

}  // namespace ce::sqlite
