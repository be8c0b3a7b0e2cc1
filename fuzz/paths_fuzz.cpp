// The one path mapper, on a small device whose file system holds symbolic
// links that point out of it: whatever CE path a program names, the host
// path it is given, once every link in it is followed, stays inside the
// device's file system. The bytes are taken as UTF-16 code units.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/paths.h"

namespace {

namespace fs = std::filesystem;

// Made once for the whole run and removed when the program exits.
class LinkedDevice {
 public:
  LinkedDevice() {
    std::string pattern = (fs::temp_directory_path() / "velora-paths-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    const fs::path files = root_ / "fs";
    fs::create_directories(files / "Windows" / "Start Menu");
    fs::create_directories(files / "My Documents");
    fs::create_directories(files / "WINDOWS");
    fs::create_directories(root_ / "secret");
    std::ofstream(files / "Windows" / "start.page") << "page";
    std::ofstream(root_ / "secret" / "key") << "key";
    fs::create_symlink(root_ / "secret", files / "Secret");
    fs::create_symlink("/", files / "Host");
    fs::create_symlink("..", files / "Up");
    fs::create_symlink("../..", files / "Windows" / "Back");
    fs::create_symlink("../My Documents", files / "Windows" / "Documents");
    fs::create_symlink("missing", files / "Gone");
    fs::create_symlink("Loop", files / "Loop");
    ce::SetDeviceRoot(root_);
    inside_ = fs::canonical(files);
  }
  ~LinkedDevice() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // Every link of the path's existing part followed; the missing rest, which
  // the mapper has freed of "." and "..", appended as it is. (Not
  // weakly_canonical: it gives up on a name too long for the host, which
  // cannot exist and so cannot lead anywhere.)
  bool Inside(const fs::path& host) const {
    fs::path existing = host;
    fs::path missing;
    std::error_code ec;
    while (!fs::exists(fs::symlink_status(existing, ec))) {
      missing = missing.empty() ? existing.filename() : existing.filename() / missing;
      existing = existing.parent_path();
    }
    const fs::path resolved = fs::canonical(existing, ec) / missing;
    if (ec) return false;
    return std::mismatch(inside_.begin(), inside_.end(), resolved.begin(), resolved.end()).first == inside_.end();
  }

 private:
  fs::path root_;
  fs::path inside_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const LinkedDevice device;
  std::u16string cePath;
  for (size_t at = 0; at + 1 < size; at += 2) cePath.push_back(static_cast<char16_t>(data[at] | data[at + 1] << 8));
  const auto host = ce::MapPath(cePath);
  if (host && !device.Inside(*host)) std::abort();
  return 0;
}
