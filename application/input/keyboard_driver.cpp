/*
 * Sends one key transition to the keyboard driver, which is opened for each call and closed after
 * the ioctl, so no handle is kept between keys.
 */
#include "application/input/keyboard_driver.h"

#include "platform/ce/debug_output.h"
#include "platform/ce/kernel/keyboard_driver.h"

namespace Velora::Services::Navigator {

void KeyboardDriver::SendKey(uint32_t virtualKey, bool down) {
  HANDLE driver = ce::OpenDriver(u"KBD1:");
  if (driver == nullptr) {
    OutputDebugStringW(u"Error: Cannot open KBD1:\r\n");
    return;
  }
  // Key code in the high 16 bits, down flag in bit 0.
  const uint32_t input = (virtualKey << 16) | (down ? 1u : 0u);
  if (!ce::DriverIoControl(driver, IOCTL_KBD_INJECT_KEY, &input, sizeof input, nullptr, 0)) {
    OutputDebugStringW(u"Error: KBD1 ioctl failed\r\n");
  }
  ce::CloseDriver(driver);
}

}  // namespace Velora::Services::Navigator
