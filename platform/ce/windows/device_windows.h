// The device's top-level windows as one read of every program's window
// records sees them, for a caller that lists them all: asking about each
// window in turn (EnumWindows, then GetClassNameW, GetParent ...) would read
// every record again for each.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ce/windows/windows.h"

namespace ce {

struct DeviceWindow {
  HWND window = nullptr;
  DWORD pid = 0;
  std::u16string className;
  // The owner's class for an owned window (empty when the owner is not
  // listed); nullopt for one without an owner.
  std::optional<std::u16string> ownerClass;
};

// The top-level windows, top first; ERROR_SUCCESS, or why the device's
// windows could not be read (and none given then).
DWORD ReadDeviceWindows(std::vector<DeviceWindow>* windows);

}  // namespace ce
