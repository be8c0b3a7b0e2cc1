// The tray's shared records: the program that keeps the tray writes the last
// four tray-icon requests into a named region under a shared lock and then
// touches a registry key; the shell reads them. Both sides use this layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ce/kernel/shared_lock.h"

namespace Velora::Services::ShellNotifyIcon {

inline constexpr char16_t kDataMappingName[] = u"DataMapping_Velora";
inline constexpr char16_t kLockMappingName[] = u"CSMapping_Velora";
// HKEY_CURRENT_USER; touched after every change of the records.
inline constexpr char16_t kTrayChangeKey[] = u"Software\\Zeq\\Duvrel";

// What a record holds.
enum TrayMessage : uint32_t { kTrayAdd = 0, kTrayModify = 1, kTrayDelete = 2, kTrayEmpty = 255 };
// The record's icon handle is valid.
constexpr uint32_t kTrayIconFlag = 2;

// A message code, then the tray-icon request as the tray received it.
struct TrayRecord {
  uint32_t message;
  uint32_t requestSize;
  uint32_t window;
  uint32_t id;
  uint32_t flags;
  uint32_t callbackMessage;
  uint32_t icon;
  char16_t tip[64];
};
static_assert(sizeof(TrayRecord) == 156);

constexpr size_t kTrayRecordCount = 4;
constexpr size_t kDataMappingSize = kTrayRecordCount * sizeof(TrayRecord);
// The lock must be a process-shared one, which needs more room than the
// tray's original 20 bytes.
constexpr size_t kLockMappingSize = ce::kSharedLockSize;

}  // namespace Velora::Services::ShellNotifyIcon
