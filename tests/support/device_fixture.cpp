#include "tests/support/device_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/ce/files/device_root.h"

namespace velora::testing {

TempDeviceRoot::TempDeviceRoot(size_t length) {
  std::string pattern = (std::filesystem::temp_directory_path() / "velora-device-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // Measured as the programs measure it, with the links of the temporary
  // folder resolved.
  top_ = std::filesystem::canonical(pattern);
  std::string deep = top_.string();
  // Folders of at most 100 characters each, the last one cut so that the
  // root is exactly `length` long: none leaves the single character that a
  // folder of its own, with its slash, cannot take.
  while (deep.size() < length) {
    const size_t left = length - deep.size();
    size_t name = std::min<size_t>(left - 1, 100);
    if (left - 1 - name == 1) --name;
    deep += "/" + std::string(std::max<size_t>(name, 1), 'd');
  }
  path_ = deep;
  std::filesystem::create_directories(path_);
  if (!ce::CreateDeviceRoot(path_)) {
    throw std::runtime_error("cannot make the device root");
  }
  ce::SetDeviceRoot(path_);
}

TempDeviceRoot::~TempDeviceRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(top_, ignored);
}

std::string ModeOf(const std::filesystem::path& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return "missing";
  char text[8];
  std::snprintf(text, sizeof text, "%04o", info.st_mode & 07777);
  return text;
}

}  // namespace velora::testing
