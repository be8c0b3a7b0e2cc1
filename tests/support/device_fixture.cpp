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
  top_ = pattern;
  std::string deep = top_.string();
  while (deep.size() < length) deep += "/" + std::string(std::min<size_t>(length - deep.size(), 100), 'd');
  path_ = deep;
  std::filesystem::create_directories(path_);
  if (!ce::CreateDeviceRoot(path_)) throw std::runtime_error("cannot make the device root");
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
