#include "tools/velora-device/device_root_claim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ranges>
#include <system_error>

#include "platform/ce/files/device_init_mark.h"
#include "platform/ce/velora_assert.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {
namespace {

namespace fs = std::filesystem;

std::string NotEmpty(const fs::path& root) { return "the device root " + root.string() + " is not empty"; }

std::string LookIntoFailure(const fs::path& root, int error) {
  return "cannot look into the device root " + root.string() + ErrnoReason(error);
}

}  // namespace

DeviceRootClaim::DeviceRootClaim(fs::path root)
    : root_(root.has_filename() ? std::move(root) : root.parent_path()) {}

DeviceRootClaim::~DeviceRootClaim() { GiveBack(); }

bool DeviceRootClaim::Take(std::string* why) {
  VELORA_ASSERT(!marked_ && made_.empty());
  // The root and those of its parents that are missing, innermost first.
  std::vector<fs::path> missing;
  struct stat info {};
  for (fs::path folder = root_; lstat(folder.c_str(), &info) != 0 && errno == ENOENT;
       folder = folder.parent_path()) {
    missing.push_back(folder);
    if (folder == folder.parent_path()) break;
  }
  for (const fs::path& folder : std::views::reverse(missing)) {
    // The root is private; its parents are made as any folder is.
    if (mkdir(folder.c_str(), folder == root_ ? 0700 : 0777) == 0) {
      made_.push_back(folder);
    } else if (errno != EEXIST) {
      *why = "cannot make the folder " + folder.string() + ErrnoReason(errno);
      GiveBack();
      return false;
    }
  }
  if (!Mark(why)) {
    GiveBack();
    return false;
  }
  return true;
}

bool DeviceRootClaim::Mark(std::string* why) {
  struct stat info {};
  if (stat(root_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    const bool link = lstat(root_.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
    *why = "the device root " + root_.string() + (link ? " is a link to no folder" : " is not a folder");
    return false;
  }
  // A root that holds a device's file system is refused before it is marked,
  // so that an init that loses to one finished since does not name that
  // device unfinished for a moment. What remains is the window between this
  // look and the mark: a whole init made and finished in it is marked here
  // until the look below finds its device.
  if (lstat((root_ / "fs").c_str(), &info) == 0) {
    *why = NotEmpty(root_);
    return false;
  }
  if (errno != ENOENT) {
    *why = LookIntoFailure(root_, errno);
    return false;
  }
  const fs::path mark = root_ / ce::kDeviceInitMark;
  const int fd = open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Another init's mark, or one left by an init cut short.
    *why = errno == EEXIST ? NotEmpty(root_) : "cannot mark the device root " + root_.string() + ErrnoReason(errno);
    return false;
  }
  close(fd);
  marked_ = true;
  // Another init may have made a whole device, and let its mark go, since
  // this one looked.
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root_, error)) {
    if (entry.path().filename() != ce::kDeviceInitMark) {
      *why = NotEmpty(root_);
      return false;
    }
  }
  if (error) {
    *why = LookIntoFailure(root_, error.value());
    return false;
  }
  filling_ = true;
  return true;
}

bool DeviceRootClaim::Keep(std::string* why) {
  VELORA_ASSERT(filling_);
  if (unlink((root_ / ce::kDeviceInitMark).c_str()) != 0) {
    *why = "cannot finish the device at " + root_.string() + ErrnoReason(errno);
    GiveBack();
    return false;
  }
  marked_ = false;
  filling_ = false;
  made_.clear();
  return true;
}

void DeviceRootClaim::GiveBack() {
  bool emptied = true;
  if (filling_) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root_, error)) {
      std::error_code removal;
      if (entry.path().filename() != ce::kDeviceInitMark) fs::remove_all(entry.path(), removal);
      emptied = emptied && !removal;
    }
    emptied = emptied && !error;
  }
  // A root that could not be emptied keeps the mark, so that nothing takes
  // what is left for a device.
  if (marked_ && emptied) unlink((root_ / ce::kDeviceInitMark).c_str());
  // rmdir removes only an empty folder: one another init has taken since stays.
  if (!marked_ || emptied) {
    for (const fs::path& folder : std::views::reverse(made_)) rmdir(folder.c_str());
  }
  marked_ = false;
  filling_ = false;
  made_.clear();
}

}  // namespace velora::device
