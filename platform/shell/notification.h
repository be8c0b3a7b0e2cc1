// Notifications the shell shows in its tray: each is a notification class (a
// CLSID in its registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") and
// an identifier. Those shown are kept on the device root as values named
// "CLASS ID" (the class upper-cased) under HKEY_CURRENT_USER
// "Software\Velora\Device\Notifications"; showing and removing one are lines
// "notification show CLASS ID" and "notification remove CLASS ID" of the
// launch journal.
#pragma once

#include <string>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

inline constexpr char16_t kShownNotificationsKey[] = u"Software\\Velora\\Device\\Notifications";

// E_INVALIDARG for a class not in registry form; the Win32 error the registry
// or the journal met (HRESULT_FROM_WIN32) when either cannot be written.
HRESULT SHNotificationAdd(const char16_t* clsid, DWORD id);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for one that is not shown.
HRESULT SHNotificationRemove(const char16_t* clsid, DWORD id);

// The shown ones as "CLASS ID", in the order of their names.
std::vector<std::u16string> ShownNotifications();
