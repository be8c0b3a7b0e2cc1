// The device's top-level windows as EnumWindows lists them, top first.
#pragma once

#include <vector>

#include "platform/ce/windows/windows.h"

namespace velora::testing {

inline std::vector<HWND> ListedWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM into) {
        reinterpret_cast<std::vector<HWND>*>(into)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

}  // namespace velora::testing
