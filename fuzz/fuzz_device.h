// A device root of a fuzz target's own for its whole run, with the locale
// settings the code it feeds reads, removed when the program exits.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/system_language.h"

namespace velora::fuzz {

class FuzzDevice {
 public:
  // Each pair is a REG_DWORD under HKLM "Software\Velora\Device\Locale".
  FuzzDevice(std::initializer_list<std::pair<const char16_t*, DWORD>> localeSettings) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velora-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    if (!ce::CreateDeviceRoot(root_)) std::abort();
    ce::SetDeviceRoot(root_);
    for (const auto& [name, value] : localeSettings) {
      if (FAILED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, name, value))) std::abort();
    }
  }
  ~FuzzDevice() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  FuzzDevice(const FuzzDevice&) = delete;
  FuzzDevice& operator=(const FuzzDevice&) = delete;

 private:
  std::filesystem::path root_;
};

}  // namespace velora::fuzz
