#include "tools/velora-device/home_key.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/windows/window_look.h"
#include "platform/ce/windows/windows.h"

namespace velora::device {
namespace {

// How often the key is sized and read again when a registration longer
// than any sized came between the two: a writer that keeps adding longer
// ones cannot hold the Home key for ever.
constexpr int kReadTries = 4;

// One sizing and one reading of the open key; ERROR_MORE_DATA when a value
// outgrew the sizes meanwhile.
LONG ReadSizedRegistrations(HKEY key, const std::function<void()>& sized,
                            std::vector<std::pair<std::u16string, UINT>>* found) {
  DWORD maxName = 0, maxData = 0;
  LONG rc = RegQueryInfoKeyW(
      key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData, nullptr, nullptr);
  if (rc == ERROR_SUCCESS && sized) sized();
  std::u16string name(maxName + 1, u'\0');
  std::vector<BYTE> data(maxData);
  for (DWORD i = 0; rc == ERROR_SUCCESS; ++i) {
    DWORD nameSize = maxName + 1, dataSize = maxData, type = REG_NONE;
    rc = RegEnumValueW(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize);
    if (rc != ERROR_SUCCESS) break;
    if (type != REG_DWORD || dataSize != sizeof(DWORD)) continue;
    DWORD message = 0;
    std::memcpy(&message, data.data(), sizeof message);
    found->emplace_back(name.substr(0, nameSize), message);
  }
  return rc == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : rc;
}

}  // namespace

LONG ReadHomeKeyRegistrations(std::vector<std::pair<std::u16string, UINT>>* found, const std::function<void()>& sized) {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, kHomeKeyRegistrations, 0, KEY_READ, &key);
  if (opened == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (opened != ERROR_SUCCESS) return opened;
  LONG rc = ERROR_MORE_DATA;
  for (int tries = 0; rc == ERROR_MORE_DATA && tries < kReadTries; ++tries) {
    found->clear();
    rc = ReadSizedRegistrations(key, sized, found);
  }
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) found->clear();
  return rc;
}

HomeKeyPress PostHomeKey() {
  HomeKeyPress press;
  std::vector<std::pair<std::u16string, UINT>> registrations;
  press.readError = static_cast<DWORD>(ReadHomeKeyRegistrations(&registrations));
  if (press.readError != ERROR_SUCCESS) return press;
  for (const auto& [className, message] : registrations) {
    // No window found is a program that is not running.
    HWND window = nullptr;
    if (const DWORD error = ce::LookForWindow(className.c_str(), nullptr, &window); error != ERROR_SUCCESS) {
      press.missed.push_back({className, true, error});
      continue;
    }
    if (window == nullptr) continue;
    if (PostMessageW(window, message, 0, 0)) ++press.posted;
    else press.missed.push_back({className, false, GetLastError()});
  }
  return press;
}

}  // namespace velora::device
