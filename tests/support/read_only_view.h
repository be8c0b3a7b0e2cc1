// A read-only view of a folder, as a device root on a read-only mount is
// seen: the same files, bind-mounted read-only at a folder of its own for the
// test's life, while the folder itself stays writable for the programs
// started on it. A program given the view's path as its device root meets
// EROFS at every write, and its locks and sockets are the very ones of the
// folder. Mounting needs root; where the test is not root, `mounted()` is
// false and the test skips.
#pragma once

#include <filesystem>

namespace velora::testing {

class ReadOnlyView {
 public:
  explicit ReadOnlyView(const std::filesystem::path& folder);
  ~ReadOnlyView();
  ReadOnlyView(const ReadOnlyView&) = delete;
  ReadOnlyView& operator=(const ReadOnlyView&) = delete;

  bool mounted() const { return mounted_; }
  const std::filesystem::path& path() const { return view_; }

 private:
  std::filesystem::path view_;
  bool mounted_ = false;
};

}  // namespace velora::testing
