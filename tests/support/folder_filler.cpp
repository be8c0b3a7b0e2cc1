#include "tests/support/folder_filler.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velora::testing {
namespace {

constexpr const char* kFiller = ".filler";

// What the caller may still write there: the blocks ext4 keeps for root
// are not counted, as a test's root (in a container) may lack the right to
// use them.
size_t FreeBytes(const std::filesystem::path& folder) {
  struct statvfs room {};
  if (statvfs(folder.c_str(), &room) != 0) return 0;
  return static_cast<size_t>(room.f_bavail) * room.f_frsize;
}

}  // namespace

void FillFolderLeaving(const std::filesystem::path& folder, size_t bytesLeft) {
  const std::string filler = (folder / kFiller).string();
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::vector<char> block(4096, 'f');
  // Whole blocks while more than one is over; the file's own blocks of its
  // extents count, so the room is asked again after each write.
  for (size_t free = FreeBytes(folder); free > bytesLeft + block.size(); free = FreeBytes(folder)) {
    if (write(fd, block.data(), std::min(block.size(), free - bytesLeft - block.size())) <= 0) break;
  }
  if (bytesLeft == 0) {
    // What is left is less than a block: fill it to the last byte.
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
  }
  fsync(fd);
  close(fd);
}

void FreeFilledFolder(const std::filesystem::path& folder) { unlink((folder / kFiller).c_str()); }

}  // namespace velora::testing
