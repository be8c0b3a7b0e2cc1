#include "tests/support/small_filesystem.h"

#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "tests/support/folder_filler.h"

namespace velora::testing {

SmallFilesystem::SmallFilesystem(std::filesystem::path folder, size_t bytes, size_t inodes)
    : folder_(std::move(folder)) {
  if (geteuid() != 0) return;
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (inodes != 0) options += ",nr_inodes=" + std::to_string(inodes == kUncountedInodes ? 0 : inodes);
  mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFilesystem::~SmallFilesystem() {
  // Detached, so that a descriptor or mapping the test still holds does not
  // keep the mount in the way of the device root's removal.
  if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
}

void SmallFilesystem::Fill() { FillFolderLeaving(folder_, 0); }

void SmallFilesystem::Free() { FreeFilledFolder(folder_); }

}  // namespace velora::testing
