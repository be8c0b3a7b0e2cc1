/*
 * Writes one tray record for programs that play the tray. Both regions are opened or created by
 * name for the length of the call through MappedRegion, which unmaps and closes them on every
 * return. Each failure sets the thread's last error through Failed and returns false. The record
 * is copied under the shared lock, and the lock is left before the registry counter is bumped, so
 * that the shell rereads the records.
 */
#include "services/shell_notify_icon/tray_writer.h"

#include <chrono>
#include <cstring>

#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/shared_lock.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"

namespace Velora::Services::ShellNotifyIcon {
namespace {

// A region open and mapped for as long as it lives.
class MappedRegion {
 public:
  // Members initialise in declaration order. So error_ reads the last error straight after
  // CreateFileMappingW, and the view is mapped only when a handle was made.
  MappedRegion(const char16_t* name, size_t size)
      : mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0,
                                    static_cast<DWORD>(size), name)),
        error_(mapping_ == nullptr ? GetLastError() : ERROR_SUCCESS),
        view_(mapping_ == nullptr ? nullptr : MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {}
  ~MappedRegion() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
  }
  MappedRegion(const MappedRegion&) = delete;
  MappedRegion& operator=(const MappedRegion&) = delete;

  void* view() const { return view_; }
  // Why the region could not be made; ERROR_SUCCESS when it was.
  DWORD error() const { return error_; }

 private:
  HANDLE mapping_;
  DWORD error_;
  void* view_;
};

// Lets a caller write return Failed(code), or result || Failed(code), to set the thread's last
// error and report false in one step.
bool Failed(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

bool WriteTrayRecord(size_t slot, const TrayRecord& record) {
  if (slot >= kTrayRecordCount) return Failed(ERROR_INVALID_PARAMETER);
  const MappedRegion data(kDataMappingName, kDataMappingSize);
  const MappedRegion lock(kLockMappingName, kLockMappingSize);
  for (const MappedRegion* region : {&data, &lock}) {
    if (region->error() != ERROR_SUCCESS) return Failed(region->error());
    // A view of a handle just made fails only for want of memory.
    if (region->view() == nullptr) return Failed(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (!ce::InitializeSharedLock(lock.view())) return Failed(ERROR_INVALID_DATA);
  if (!ce::EnterSharedLock(lock.view(), std::chrono::seconds(1))) return Failed(ERROR_TIMEOUT);
  // The pointer arithmetic counts whole records: slot 2 starts at byte 2 × 156 = 312 of the
  // 624-byte region.
  std::memcpy(static_cast<TrayRecord*>(data.view()) + slot, &record, sizeof record);
  ce::LeaveSharedLock(lock.view());
  // The result of the read is not checked. When the value cannot be read, touches stays 0 and the
  // key is set to 1.
  DWORD touches = 0;
  RegistryGetDWORD(HKEY_CURRENT_USER, kTrayChangeKey, u"Changed", &touches);
  const HRESULT touched = RegistrySetDWORD(HKEY_CURRENT_USER, kTrayChangeKey, u"Changed", touches + 1);
  // Any result but S_OK is turned into a Win32 error, which is left as the last error with false
  // returned. At 0xFFFFFFFF the count wraps to 0, which still changes the value.
  return touched == S_OK || Failed(ce::Win32ErrorOf(touched));
}

}  // namespace Velora::Services::ShellNotifyIcon
