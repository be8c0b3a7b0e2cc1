// The power manager, as far as this system asks it: notifications of power
// events into a message queue, and the power state of a device looked up by
// name. Device states live in the registry of the device root (HKLM
// "System\CurrentControlSet\Control\Power\DeviceStates", one REG_DWORD per
// device, absent meaning D0), so another process — velora-device — can switch
// the backlight and every process with a request hears of it.
//
// The backlight "BKL1:" changing between on (D0, D1) and off (D2-D4) is a
// system power-state transition: PBT_TRANSITION to "on" (POWER_STATE_ON |
// POWER_STATE_BACKLIGHTON) or to "backlightoff" (POWER_STATE_IDLE).
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/types.h"

// Notification types; a request's flags select among them.
constexpr DWORD PBT_TRANSITION = 0x00000001;
constexpr DWORD PBT_RESUME = 0x00000002;
constexpr DWORD PBT_POWERSTATUSCHANGE = 0x00000004;
constexpr DWORD PBT_POWERINFOCHANGE = 0x00000008;
constexpr DWORD POWER_NOTIFY_ALL = 0xFFFFFFFF;

// System power-state flags of a transition.
constexpr DWORD POWER_STATE_ON = 0x00010000;
constexpr DWORD POWER_STATE_IDLE = 0x00100000;
constexpr DWORD POWER_STATE_BACKLIGHTON = 0x02000000;

// The device is named by its text (like "BKL1:").
constexpr DWORD POWER_NAME = 0x00000001;

enum CEDEVICE_POWER_STATE : int32_t {
  PwrDeviceUnspecified = -1,
  D0 = 0,  // full on
  D1 = 1,
  D2 = 2,
  D3 = 3,
  D4 = 4,  // off
  PwrDeviceMaximum = 5
};

// What a notification queue receives. Length is the size in bytes of
// SystemPowerState, terminator included. A queue whose messages are smaller
// than the record gets it cut to fit, the name shortened and still
// terminated, so that even a small queue learns of every transition.
struct POWER_BROADCAST {
  DWORD Message;
  DWORD Flags;
  DWORD Length;
  char16_t SystemPowerState[1];
};
constexpr DWORD kPowerBroadcastHeaderSize = 3 * sizeof(DWORD);

// flags: which notification types to deliver. Null with ERROR_INVALID_HANDLE
// when msgQueue is not an open message queue.
HANDLE RequestPowerNotifications(HANDLE msgQueue, DWORD flags);
// Answers ERROR_SUCCESS or ERROR_INVALID_HANDLE; nothing is delivered after it.
DWORD StopPowerNotifications(HANDLE notifications);

// deviceFlags must hold POWER_NAME. ERROR_FILE_NOT_FOUND for a device the
// phone does not have.
DWORD GetDevicePower(const void* device, DWORD deviceFlags, CEDEVICE_POWER_STATE* state);
DWORD SetDevicePower(const void* device, DWORD deviceFlags, CEDEVICE_POWER_STATE state);

namespace ce {

inline constexpr char16_t kBacklightDevice[] = u"BKL1:";

}  // namespace ce
