/*
 * Lets a fake library find its device from the location of its own file, then reach that device's
 * registry settings and launch journal. Each settings reader and JournalCall first calls
 * UseOwnDevice, which sets the device root once per process. Settings live under a per-library
 * key. A missing number gives the caller's default, and missing text gives an empty string.
 */
#include "tools/fakes/companions/companion_device.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"

namespace velora::fakes {

namespace {

// The device root is three levels above the library: ROOT/fs/Windows/NAME.
void SetRootFromOwnFile() {
  Dl_info info{};
  // dladdr on a function of this file yields the path of the library holding it; if it fails, the
  // device root is left as it was.
  if (dladdr(reinterpret_cast<void*>(&SetRootFromOwnFile), &info) == 0 || info.dli_fname == nullptr) return;
  const std::filesystem::path file = std::filesystem::absolute(info.dli_fname);
  // For example, /x/fs/Windows/Lib.so gives /x. absolute() resolves a relative path against the
  // current directory.
  ce::SetDeviceRoot(file.parent_path().parent_path().parent_path());
}

}  // namespace

void UseOwnDevice() {
  static std::once_flag once;
  // call_once runs SetRootFromOwnFile a single time, even when several threads call in at once.
  std::call_once(once, SetRootFromOwnFile);
}

std::u16string SettingsKey(std::u16string_view library) {
  return u"Software\\Velora\\Device\\Companions\\" + std::u16string(library);
}

uint32_t SettingNumber(std::u16string_view library, const char16_t* name, uint32_t absent) {
  UseOwnDevice();
  DWORD value = 0;
  // Any result other than S_OK, including a missing value or key, yields `absent`.
  return RegistryGetDWORD(HKEY_LOCAL_MACHINE, SettingsKey(library).c_str(), name, &value) == S_OK ? value : absent;
}

std::u16string SettingText(std::u16string_view library, const char16_t* name) {
  UseOwnDevice();
  std::u16string text;
  if (ce::RegistryReadString(HKEY_LOCAL_MACHINE, SettingsKey(library).c_str(), name, &text) != S_OK) return {};
  return text;
}

std::u16string DecimalText(int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

void JournalCall(std::u16string_view library, std::u16string_view call, std::u16string_view arguments) {
  UseOwnDevice();
  std::u16string line = u"companion " + std::u16string(library) + u" " + std::u16string(call);
  if (!arguments.empty()) line += u" " + std::u16string(arguments);
  ce::AppendJournalLine(line);
}

}  // namespace velora::fakes
