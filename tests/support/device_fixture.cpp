#include "tests/support/device_fixture.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/ce/files/device_root.h"

namespace velora::testing {

TempDeviceRoot::TempDeviceRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velora-device-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  std::filesystem::create_directories(path_ / "fs");
  std::filesystem::create_directories(path_ / "run");
  chmod((path_ / "run").c_str(), 0700);
  ce::SetDeviceRoot(path_);
}

TempDeviceRoot::~TempDeviceRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace velora::testing
