/*
 * Backs the machine-status object with registry key objects and a few one-off actions. MakeKeys
 * turns a fixed table of root and subkey rows into one shared RegistryKey per row. The other
 * members are thin wrappers: they write the system clock back with its own time, start a registry
 * sync, and remove a shell notification of the mail or SMS class, writing a debug message when
 * that fails.
 */
#include "services/machine_status/machine_status.h"

#include "platform/ce/debug_output.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/time/time_state.h"
#include "platform/shell/notification.h"
#include "services/machine_status/registry_sync.h"

namespace Velora::Services {

// The trailing comments number the rows from 1, so row n lands at index n - 1 of the returned
// array. Because the array is sized by kKeyRows, a shorter initialiser list would leave rows with
// a null root and subkey, and the loop below would still build keys from them.
std::array<std::shared_ptr<RegistryKey>, MachineStatus::kKeyRows> MachineStatus::MakeKeys() {
  struct Row {
    HKEY root;
    const char16_t* subKey;
  };
  // Rows 24 to 26, 29 and 32, 28 and 38 name one key more than once: each
  // is a key object of its own, shared by the values of its row only.
  static const Row kRows[kKeyRows] = {
      {HKEY_CURRENT_USER, u"ControlPanel\\Sounds\\RingTone0"},                    // 1
      {HKEY_CURRENT_USER, u"ControlPanel\\Volume"},                               // 2
      {HKEY_CURRENT_USER, u"ControlPanel\\Profiles"},                             // 3
      {HKEY_LOCAL_MACHINE, u"System\\GDI\\Rotation"},                             // 4
      {HKEY_CURRENT_USER, u"System\\State\\Phone"},                               // 5
      {HKEY_LOCAL_MACHINE, u"System\\State\\Phone"},                              // 6
      {HKEY_LOCAL_MACHINE, u"System\\State\\Hardware"},                           // 7
      {HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Power\\State"},  // 8
      {HKEY_LOCAL_MACHINE, u"System\\State\\Battery"},                            // 9
      {HKEY_CURRENT_USER, u"System\\State\\Messages\\TotalEmail\\Unread"},        // 10
      {HKEY_LOCAL_MACHINE, u"System\\State\\Messages\\SMS\\Unread"},              // 11
      {HKEY_LOCAL_MACHINE, u"System\\State\\Messages\\MMS\\Unread"},              // 12
      {HKEY_CURRENT_USER, u"System\\State\\Messages\\VMail\\Total\\Unread"},      // 13
      {HKEY_CURRENT_USER, u"Software\\Quarnex\\VVM"},                             // 14
      {HKEY_CURRENT_USER, u"Software\\Microsoft\\Shell"},                         // 15
      {HKEY_LOCAL_MACHINE, u"System\\State\\DateTime"},                           // 16
      {HKEY_LOCAL_MACHINE, u"nls\\Overrides"},                                    // 17
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Clock\\0"},                     // 18
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Clock\\1"},                     // 19
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Clock\\2"},                     // 20
      {HKEY_CURRENT_USER, u"System\\State\\Appointments\\Event"},                 // 21
      {HKEY_CURRENT_USER, u"System\\State\\Appointments\\Current"},               // 22
      {HKEY_CURRENT_USER, u"System\\State\\Appointments\\Next"},                  // 23
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeq\\Velora\\Update"},                     // 24
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeq\\Velora\\Update"},                     // 25
      {HKEY_LOCAL_MACHINE, u"SOFTWARE\\Zeq\\Velora\\Update"},                     // 26
      {HKEY_LOCAL_MACHINE, u"System\\State\\ActiveSync"},                         // 27
      {HKEY_CURRENT_USER, u"Software\\Zeq\\Velora"},                              // 28
      {HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora"},                             // 29
      {HKEY_CURRENT_USER, u"ControlPanel\\ZeqSTK"},                               // 30
      {HKEY_LOCAL_MACHINE, u"Software\\Zeq\\QEB"},                                // 31
      {HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora"},                             // 32
      {HKEY_LOCAL_MACHINE, u"System\\StorageManager\\Profiles\\moviNAND"},        // 33
      {HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Keypad"},                 // 34
      {HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora\\Pravido"},                    // 35
      {HKEY_LOCAL_MACHINE, u"Software\\OEM\\Keybd"},                              // 36
      {HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Zorb4\\Velora"},                      // 37
      {HKEY_CURRENT_USER, u"Software\\Zeq\\Velora"},                              // 38
      {HKEY_CURRENT_USER, u"System\\State\\Messages\\OtherEmail\\Unread"},        // 39
  };
  std::array<std::shared_ptr<RegistryKey>, kKeyRows> keys;
  for (size_t row = 0; row < kKeyRows; ++row)
    keys[row] = std::make_shared<RegistryKey>(kRows[row].root, kRows[row].subKey);
  return keys;
}

MachineStatus::MachineStatus() = default;

MachineStatus::~MachineStatus() = default;

// GetSystemTime reads UTC and SetSystemTime writes UTC, so the clock gets the value it already
// had. The result is true only when the write succeeds, since the read reports no failure.
bool MachineStatus::SetSystemTimeByCurrentSystemTime() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return SetSystemTime(&now) != FALSE;
}

// Nothing beyond StartRegistrySync is done, and no outcome reaches the caller.
void MachineStatus::ForceRegistrySync() { StartRegistrySync(); }

namespace {

// SUCCEEDED accepts any non-negative HRESULT, not only S_OK. Notification id 0 is passed with the
// class. A failure is only written to the debug output and is not retried.
bool RemoveNotification(const char16_t* notificationClass, const char16_t* failure) {
  if (SUCCEEDED(SHNotificationRemove(notificationClass, 0))) return true;
  OutputDebugStringW(failure);
  return false;
}

}  // namespace

// The mail and SMS removals differ only in the class and the failure text they pass, and each
// message names the removal that failed.
bool MachineStatus::RemoveMailNotification() {
  return RemoveNotification(u"{A877D65A-239C-47A7-9304-0D347F580408}", u"ERROR: SHNotificationRemove - emailNotify");
}

bool MachineStatus::RemoveSMSNotification() {
  return RemoveNotification(u"{A877D65B-239C-47A7-9304-0D347F580408}", u"ERROR: SHNotificationRemove - smsNotify");
}

}  // namespace Velora::Services
