// A fresh device root for a benchmark run, made the root in force; removed
// with the object.
#pragma once

#include <filesystem>

namespace velora::bench {

class BenchDeviceRoot {
 public:
  BenchDeviceRoot();
  ~BenchDeviceRoot();
  BenchDeviceRoot(const BenchDeviceRoot&) = delete;
  BenchDeviceRoot& operator=(const BenchDeviceRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace velora::bench
