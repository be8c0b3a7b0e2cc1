#include "tests/support/ext4_folder.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "tests/support/process.h"

namespace velora::testing {
namespace {

std::string Failed(const std::string& step) { return step + ": " + std::strerror(errno); }

}  // namespace

Ext4Folder::Ext4Folder(std::filesystem::path folder, size_t bytes, size_t inodes)
    : folder_(std::move(folder)), image_(folder_.string() + ".ext4") {
  if (geteuid() != 0) {
    why_ = "mounting an ext4 image needs root";
    return;
  }
  std::string mkfs;
  for (const char* candidate : {"/usr/sbin/mkfs.ext4", "/sbin/mkfs.ext4"}) {
    if (access(candidate, X_OK) == 0) mkfs = candidate;
  }
  if (mkfs.empty()) {
    why_ = "no mkfs.ext4 (e2fsprogs) to make an ext4 image";
    return;
  }
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  const int fd = open(image_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    why_ = Failed("cannot make the image " + image_.string());
    if (fd >= 0) close(fd);
    return;
  }
  close(fd);
  std::vector<std::string> words = {mkfs, "-q", "-F"};
  if (inodes != 0) words.insert(words.end(), {"-N", std::to_string(inodes)});
  words.push_back(image_.string());
  const ProcessResult made = RunProgram(words);
  if (made.exitCode != 0) {
    why_ = "mkfs.ext4 failed: " + made.err;
    return;
  }
  why_ = Mount();
  if (!mounted()) return;
  // Empty, as the folder was: a program listing it meets only its own files.
  rmdir((folder_ / "lost+found").c_str());
  if (chmod(folder_.c_str(), 0700) != 0) why_ = Failed("cannot make the ext4 folder private");
}

std::string Ext4Folder::Mount() {
  const int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) return Failed("no loop device (/dev/loop-control)");
  const int backing = open(image_.c_str(), O_RDWR | O_CLOEXEC);
  std::string failed = backing < 0 ? Failed("cannot open the image") : "";
  // Tests running at once may be given the same free device: the one that
  // loses asks again.
  bool bound = false;
  for (int attempt = 0; failed.empty() && !bound && attempt < 20; ++attempt) {
    const int number = ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) {
      failed = Failed("no free loop device");
      break;
    }
    const std::string device = "/dev/loop" + std::to_string(number);
    const int loop = open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (loop < 0) {
      failed = Failed("cannot open " + device);
      break;
    }
    loop_config config {};
    config.fd = static_cast<uint32_t>(backing);
    // The device lets go of the image once the file system is unmounted.
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
    if (ioctl(loop, LOOP_CONFIGURE, &config) != 0) {
      const bool taken = errno == EBUSY;
      if (!taken) failed = Failed("cannot bind " + device + " to the image");
      close(loop);
      continue;
    }
    bound = true;
    if (mount(device.c_str(), folder_.c_str(), "ext4", MS_NOSUID | MS_NODEV, nullptr) != 0) {
      failed = Failed("cannot mount " + device);
      ioctl(loop, LOOP_CLR_FD, 0);
    }
    close(loop);
  }
  if (failed.empty() && !bound) failed = "every free loop device was taken by others";
  if (backing >= 0) close(backing);
  close(control);
  return failed;
}

Ext4Folder::~Ext4Folder() {
  // Detached, so that a descriptor or mapping the test still holds does not
  // keep the mount in the way of the device root's removal.
  if (mounted()) umount2(folder_.c_str(), MNT_DETACH);
  // The loop device keeps the image open as long as it needs it.
  unlink(image_.c_str());
}

}  // namespace velora::testing
