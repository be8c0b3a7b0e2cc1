#include "bench/bench_device_root.h"

#include <stdlib.h>

#include <string>

#include "platform/ce/files/device_root.h"

namespace velora::bench {

BenchDeviceRoot::BenchDeviceRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velora-bench-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
  // With the phone's file system, so that the programs a benchmark starts
  // on it take it for a device.
  ce::CreateDeviceRoot(path_);
  ce::SetDeviceRoot(path_);
}

BenchDeviceRoot::~BenchDeviceRoot() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace velora::bench
