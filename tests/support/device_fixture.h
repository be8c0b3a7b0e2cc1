// A fresh device root per test, removed afterwards; tests never touch ./device.
#pragma once

#include <filesystem>
#include <string>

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

// A path's permission bits as octal text ("0700"), not following a link;
// "missing" when nothing is there.
std::string ModeOf(const std::filesystem::path& path);

class DeviceTest : public ::testing::Test {
 protected:
  TempDeviceRoot device_;
};

}  // namespace velora::testing
