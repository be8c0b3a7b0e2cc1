// An ext4 file system of its own over a folder, for tests of what ext4 does
// that tmpfs does not (a write through a shared mapping moves the file's
// change time): an image file made with mkfs.ext4, mounted through a loop
// device for the test's life, private to the folder's user (mode 0700, as
// run/ must be) and empty. Needs root, a loop device and mkfs.ext4
// (e2fsprogs); without one of them `mounted()` is false and `why()` says
// which, for the test's skip.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace velora::testing {

class Ext4Folder {
 public:
  // The image, `bytes` long, lies beside the folder (FOLDER.ext4) while the
  // file system is mounted; it has room for `inodes` files and folders when
  // given (mkfs.ext4 -N; ext4 keeps 11 of them for itself).
  Ext4Folder(std::filesystem::path folder, size_t bytes, size_t inodes = 0);
  ~Ext4Folder();
  Ext4Folder(const Ext4Folder&) = delete;
  Ext4Folder& operator=(const Ext4Folder&) = delete;

  bool mounted() const { return why_.empty(); }
  const std::string& why() const { return why_; }

 private:
  // Binds the image to a free loop device and mounts it over the folder.
  std::string Mount();

  std::filesystem::path folder_;
  std::filesystem::path image_;
  std::string why_;
};

}  // namespace velora::testing
