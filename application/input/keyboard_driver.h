// Injects keys into the platform's keyboard driver, so that the phone's own
// handling of the talk and end keys runs when nobody in the shell took the
// hardware button.
#pragma once

#include <cstdint>

#include "platform/ce/windows/windows.h"

namespace Velora::Services::Navigator {

class KeyboardDriver {
 public:
  static constexpr uint32_t kTalkKey = VK_TTALK;
  static constexpr uint32_t kEndKey = VK_TEND;

  // Failures go to the debug output; the key is then lost.
  static void SendKey(uint32_t virtualKey, bool down);
};

}  // namespace Velora::Services::Navigator
