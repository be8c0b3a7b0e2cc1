// A fresh device root per test, removed afterwards; tests never touch ./device.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

namespace velora::testing {

class TempDeviceRoot {
 public:
  TempDeviceRoot();
  ~TempDeviceRoot();
  TempDeviceRoot(const TempDeviceRoot&) = delete;
  TempDeviceRoot& operator=(const TempDeviceRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class DeviceTest : public ::testing::Test {
 protected:
  TempDeviceRoot device_;
};

}  // namespace velora::testing
