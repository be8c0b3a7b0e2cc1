// A small filesystem of its own over a folder, for a test to fill up: a
// tmpfs of `bytes`, and of `inodes` files and folders when given, mounted
// over the folder for the test's life and private to the folder's user
// (mode 0700, as run/ must be). Mounting needs root; where the test is not
// root, `mounted()` is false and the test skips.
#pragma once

#include <cstddef>
#include <filesystem>

namespace velora::testing {

class SmallFilesystem {
 public:
  // As `inodes`: a tmpfs that counts no inodes at all (nr_inodes=0), whose
  // statvfs shows none, and none free, as btrfs does.
  static constexpr size_t kUncountedInodes = static_cast<size_t>(-1);

  SmallFilesystem(std::filesystem::path folder, size_t bytes, size_t inodes = 0);
  ~SmallFilesystem();
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  bool mounted() const { return mounted_; }
  // Takes every block that is left with a file of its own ...
  void Fill();
  // ... and gives them back.
  void Free();

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace velora::testing
