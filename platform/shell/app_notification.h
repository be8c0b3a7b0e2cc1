// The shell's application notifications. A program registers under a name,
// with a value and a record; the shell keeps each registration on the device
// root, under HKEY_CURRENT_USER "Software\Velora\Device\AppNotifications",
// one sub-key a name, so that other programs see who registered. What it
// hands a program later arrives through the registered "SHWMAppNotify"
// message; the handler writes what it was given to the launch journal as
// "notification LPARAM FLAG" or "notification LPARAM FLAG NAME", so that tests
// and the device tool see it.
#pragma once

#include <string>
#include <vector>

#include "platform/ce/types.h"

namespace shell {

inline constexpr char16_t kAppNotifyMessage[] = u"SHWMAppNotify";
inline constexpr char16_t kAppNotificationsKey[] = u"Software\\Velora\\Device\\AppNotifications";

// The record a program registers with, kept as it was given: the shell reads
// nothing from it.
struct AppNotificationRecord {
  DWORD reserved1 = 0;
  std::u16string name;
  std::u16string executable;
  DWORD reserved2 = 0;
  DWORD flags = 0;
  DWORD reserved3 = 0;
  bool operator==(const AppNotificationRecord&) const = default;
};

struct AppNotificationRegistration {
  std::u16string name;
  DWORD value = 0;
  AppNotificationRecord record;
  bool operator==(const AppNotificationRegistration&) const = default;
};

// A later registration under the same name replaces the earlier one. False
// for an empty name or one with a backslash, or when the registry cannot be
// written.
bool RegisterAppNotification(const char16_t* name, DWORD value, const AppNotificationRecord& record);

// The kept registrations in the order the registry lists them; one that
// cannot be read whole is left out.
std::vector<AppNotificationRegistration> AppNotificationRegistrations();

// False when the journal cannot be written.
bool HandleAppNotification(LPARAM lParam, BOOL flag, const char16_t* registration);

}  // namespace shell
