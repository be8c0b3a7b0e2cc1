// A fresh device root per test, removed afterwards; tests never touch ./device.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/ce/files/paths.h"

namespace velora::testing {

class TempDeviceRoot {
 public:
  // A root whose path, links resolved, has exactly `length` characters,
  // folders deep, as a project in a user's home may be (one character longer
  // where only one is left beside the temporary folder's name); the
  // temporary folder alone where `length` is shorter; a short one for 0.
  explicit TempDeviceRoot(size_t length = 0);
  ~TempDeviceRoot();
  TempDeviceRoot(const TempDeviceRoot&) = delete;
  TempDeviceRoot& operator=(const TempDeviceRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  // The temporary folder that holds the root, removed whole.
  std::filesystem::path top_;
  std::filesystem::path path_;
};

// The bytes of the device file at the CE path; empty when there is none.
inline std::string HostFileBytes(const std::u16string& cePath) {
  const auto host = ce::MapPath(cePath);
  if (!host) return {};
  std::ifstream file(*host, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Writes the device file at the CE path, making its folders.
inline void WriteHostFileBytes(const std::u16string& cePath, const std::string& bytes) {
  const auto host = ce::MapPath(cePath);
  ASSERT_TRUE(host);
  std::filesystem::create_directories(host->parent_path());
  std::ofstream(*host, std::ios::binary) << bytes;
}

// A path's permission bits as octal text ("0700"), not following a link;
// "missing" when nothing is there.
std::string ModeOf(const std::filesystem::path& path);

class DeviceTest : public ::testing::Test {
 protected:
  explicit DeviceTest(size_t rootLength = 0) : device_(rootLength) {}

  TempDeviceRoot device_;
};

}  // namespace velora::testing
