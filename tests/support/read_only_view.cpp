#include "tests/support/read_only_view.h"

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace velora::testing {

ReadOnlyView::ReadOnlyView(const std::filesystem::path& folder) {
  if (geteuid() != 0) return;
  std::string view = (std::filesystem::temp_directory_path() / "velora-read-only-XXXXXX").string();
  if (mkdtemp(view.data()) == nullptr) return;
  view_ = view;
  // A bind mount takes the read-only flag only when mounted again.
  mounted_ = mount(folder.c_str(), view_.c_str(), nullptr, MS_BIND, nullptr) == 0;
  if (mounted_ && mount(nullptr, view_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    umount2(view_.c_str(), MNT_DETACH);
    mounted_ = false;
  }
}

ReadOnlyView::~ReadOnlyView() {
  // Detached, so that a descriptor a program still holds through the view
  // does not keep the mount in the way.
  if (mounted_) umount2(view_.c_str(), MNT_DETACH);
  if (!view_.empty()) rmdir(view_.c_str());
}

}  // namespace velora::testing
