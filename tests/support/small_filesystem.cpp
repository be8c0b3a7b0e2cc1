#include "tests/support/small_filesystem.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace velora::testing {
namespace {

constexpr const char* kFiller = ".filler";

}  // namespace

SmallFilesystem::SmallFilesystem(std::filesystem::path folder, size_t bytes, size_t inodes)
    : folder_(std::move(folder)) {
  if (geteuid() != 0) return;
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (inodes != 0) options += ",nr_inodes=" + std::to_string(inodes);
  mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFilesystem::~SmallFilesystem() {
  // Detached, so that a descriptor or mapping the test still holds does not
  // keep the mount in the way of the device root's removal.
  if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

void SmallFilesystem::Fill() {
  const std::string filler = (folder_ / kFiller).string();
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::vector<char> block(4096, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  // What is left is less than a block: fill it to the last byte.
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
}

void SmallFilesystem::Free() { unlink((folder_ / kFiller).c_str()); }

}  // namespace velora::testing
