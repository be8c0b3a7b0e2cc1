#include "tools/velora-device/home_key.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/windows.h"

namespace velora::device {
namespace {

// Class name and message of each REG_DWORD value of the key; values of
// other types register nothing.
std::vector<std::pair<std::u16string, UINT>> Registrations() {
  std::vector<std::pair<std::u16string, UINT>> found;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kHomeKeyRegistrations, 0, KEY_READ, &key) != ERROR_SUCCESS) return found;
  DWORD maxName = 0, maxData = 0;
  RegQueryInfoKeyW(
      key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData, nullptr, nullptr);
  std::u16string name(maxName + 1, u'\0');
  std::vector<BYTE> data(maxData);
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = maxName + 1, dataSize = maxData, type = REG_NONE;
    if (RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS) {
      break;
    }
    if (type != REG_DWORD || dataSize != sizeof(DWORD)) continue;
    DWORD message = 0;
    std::memcpy(&message, data.data(), sizeof message);
    found.emplace_back(name.substr(0, nameSize), message);
  }
  RegCloseKey(key);
  return found;
}

}  // namespace

HomeKeyPress PostHomeKey() {
  HomeKeyPress press;
  for (const auto& [className, message] : Registrations()) {
    // A null window with last error 0 is a program that is not running.
    SetLastError(ERROR_SUCCESS);
    const HWND window = FindWindowW(className.c_str(), nullptr);
    if (window == nullptr) {
      if (const DWORD error = GetLastError(); error != ERROR_SUCCESS) press.missed.push_back({className, true, error});
      continue;
    }
    if (PostMessageW(window, message, 0, 0)) ++press.posted;
    else press.missed.push_back({className, false, GetLastError()});
  }
  return press;
}

}  // namespace velora::device
