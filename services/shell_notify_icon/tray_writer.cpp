#include "services/shell_notify_icon/tray_writer.h"

#include <chrono>
#include <cstring>

#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/shared_lock.h"
#include "platform/ce/registry/registry.h"

namespace Velora::Services::ShellNotifyIcon {
namespace {

// A region open and mapped for as long as it lives.
class MappedRegion {
 public:
  MappedRegion(const char16_t* name, size_t size)
      : mapping_(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0,
                                    static_cast<DWORD>(size), name)),
        view_(mapping_ == nullptr ? nullptr : MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {}
  ~MappedRegion() {
    if (view_ != nullptr) UnmapViewOfFile(view_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
  }
  MappedRegion(const MappedRegion&) = delete;
  MappedRegion& operator=(const MappedRegion&) = delete;

  void* view() const { return view_; }

 private:
  HANDLE mapping_;
  void* view_;
};

}  // namespace

bool WriteTrayRecord(size_t slot, const TrayRecord& record) {
  if (slot >= kTrayRecordCount) return false;
  const MappedRegion data(kDataMappingName, kDataMappingSize);
  const MappedRegion lock(kLockMappingName, kLockMappingSize);
  if (data.view() == nullptr || lock.view() == nullptr || !ce::InitializeSharedLock(lock.view()) ||
      !ce::EnterSharedLock(lock.view(), std::chrono::seconds(1))) {
    return false;
  }
  std::memcpy(static_cast<TrayRecord*>(data.view()) + slot, &record, sizeof record);
  ce::LeaveSharedLock(lock.view());
  DWORD touches = 0;
  RegistryGetDWORD(HKEY_CURRENT_USER, kTrayChangeKey, u"Changed", &touches);
  return RegistrySetDWORD(HKEY_CURRENT_USER, kTrayChangeKey, u"Changed", touches + 1) == S_OK;
}

}  // namespace Velora::Services::ShellNotifyIcon
