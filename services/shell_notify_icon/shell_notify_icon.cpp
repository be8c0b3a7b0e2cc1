/*
 * Mirrors tray icons that another program records in a named shared region, guarded by a shared
 * lock in a second region. After InitializeShareMemory, a watch on a registry key posts a refresh
 * to the UI thread on each tray change. Each refresh rebuilds the entry list under the lock, then
 * fires OnUpdate. Work posted under ownerId_ is cancelled by the destructor.
 */
#include "services/shell_notify_icon/shell_notify_icon.h"

#include <chrono>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/icons/icons.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/shared_lock.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/system_metrics.h"
#include "platform/ce/velora_assert.h"
#include "services/launcher/image_from_icon.h"
#include "services/shell_notify_icon/tray_records.h"

namespace Velora::Services::ShellNotifyIcon {
namespace {

// Used as the lParam of the posted message, the mouse event a tray icon's callback receives.
constexpr LPARAM kLeftButtonDown = WM_LBUTTONDOWN;

HANDLE CreateRegion(const char16_t* name, size_t size) {
  // With INVALID_HANDLE_VALUE and a name, this opens the named region when it already exists, or
  // else creates one of the given size backed by the paging file.
  return CreateFileMappingW(
      INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, static_cast<DWORD>(size), name);
}

void* MapRegion(HANDLE mapping) {
  // A null mapping yields a null view, so one failed creation also fails the check after mapping.
  return mapping == nullptr ? nullptr : MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
}

}  // namespace

CShellNotifyIcon::CShellNotifyIcon()
    : ownerId_(Dispatcher::Instance().NewOwnerId()),
      iconWidth_(GetSystemMetrics(SM_CXICON)),
      iconHeight_(GetSystemMetrics(SM_CYICON)) {
  NKDbgPrintfW(u">> [CShellNotifyIcon::CShellNotifyIcon()] - Done(iIconWidth : %d, iIconHeight : %d)\r\n",
               iconWidth_,
               iconHeight_);
}

CShellNotifyIcon::~CShellNotifyIcon() {
  // Closed first: once it is, no notification can post again, so the cancel
  // that follows leaves nothing behind that would reach this object.
  if (notification_ != nullptr) {
    RegistryCloseNotification(notification_);
    notification_ = nullptr;
  }
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(ownerId_);
  ReleaseRegions();
  NKDbgPrintfW(u">> [CShellNotifyIcon::DeInitShareMemory()] - Done\r\n");
  NKDbgPrintfW(u">> [CShellNotifyIcon::~CShellNotifyIcon()] - Done\r\n");
}

void CShellNotifyIcon::InitializeShareMemory() {
  // Set before any step can fail, so a second call never retries a failed initialisation.
  if (initialised_) return;
  initialised_ = true;
  dataMapping_ = CreateRegion(kDataMappingName, kDataMappingSize);
  lockMapping_ = CreateRegion(kLockMappingName, kLockMappingSize);
  dataView_ = MapRegion(dataMapping_);
  lockView_ = MapRegion(lockMapping_);
  // On any failure everything made so far is released, and neither the registry watch nor the
  // first refresh is set up.
  if (dataView_ == nullptr || lockView_ == nullptr || !ce::InitializeSharedLock(lockView_)) {
    NKDbgPrintfW(u">> [CShellNotifyIcon::InitializeShareMemory()] - Initialize share memory error\r\n");
    ReleaseRegions();
    return;
  }
  NKDbgPrintfW(u">> [CShellNotifyIcon::InitializeShareMemory()] - Done\r\n");
  RegistryNotifyCallback(
      HKEY_CURRENT_USER, kTrayChangeKey, nullptr, &NotifyCallbackProcedure, this, nullptr, &notification_);
  // The first refresh is posted rather than run, so it happens on the UI thread after this call
  // returns.
  Dispatcher::Post(ownerId_, [this] { Refresh(); });
}

void CShellNotifyIcon::NotifyCallbackProcedure(HREGNOTIFY, void* self, const BYTE*, DWORD) {
  auto* icons = static_cast<CShellNotifyIcon*>(self);
  // The callback only posts; Refresh runs later on the UI thread under ownerId_.
  Dispatcher::Post(icons->ownerId_, [icons] { icons->Refresh(); });
  NKDbgPrintfW(u">> [CShellNotifyIcon::NotifyCallbackProcedure()] - Done\r\n");
}

void CShellNotifyIcon::Refresh() {
  VELORA_ASSERT(OnUiThread());
  // OnUpdate fires only when the list was rebuilt; a lock time-out keeps the previous icons and
  // fires nothing.
  if (GetAPIHookInfo()) OnUpdate.Fire();
}

bool CShellNotifyIcon::GetAPIHookInfo() {
  if (dataView_ == nullptr) {
    NKDbgPrintfW(u">> [CShellNotifyIcon::GetAPIHookInfo()] - Done\r\n");
    return true;
  }
  // A tray that died holding the lock is dealt with by the lock; one that
  // merely holds it long must not stop the home screen: the icons stay.
  if (!ce::EnterSharedLock(lockView_, std::chrono::milliseconds(kLockWaitMs))) {
    NKDbgPrintfW(u">> [CShellNotifyIcon::GetAPIHookInfo()] - Lock timeout\r\n");
    return false;
  }
  const auto* records = static_cast<const TrayRecord*>(dataView_);
  size_t fill = 0;
  // Each slot is reset when k reaches it, and kept records are packed from slot 0 with fill never
  // ahead of k. For example, if records 0 and 2 are kept, they become entries 0 and 1.
  for (size_t k = 0; k < kTrayRecordCount; ++k) {
    entries_[k] = Entry{};
    const TrayRecord record = records[k];
    const int index = static_cast<int>(k);
    if (record.message == kTrayEmpty) {
      NKDbgPrintfW(u">> [CShellNotifyIcon::GetAPIHookInfo()] - (%d)No Data\r\n", index);
      continue;
    }
    NKDbgPrintfW(u">> [CShellNotifyIcon::GetAPIHookInfo()] - (%d) - dwMessage(%d), hIcon(0x%x) \r\n",
                 index,
                 static_cast<int>(record.message),
                 record.icon);
    // Only add or modify records that carry an icon handle and the icon flag become entries.
    if ((record.message != kTrayAdd && record.message != kTrayModify) || record.icon == 0 ||
        (record.flags & kTrayIconFlag) == 0) {
      continue;
    }
    entries_[fill].image = Launcher::CreateImageFromIcon(
        reinterpret_cast<HICON>(static_cast<uintptr_t>(record.icon)), iconWidth_, iconHeight_);
    // An icon that cannot be turned into an image leaves fill unchanged, so the next kept record
    // takes this slot.
    if (entries_[fill].image) {
      entries_[fill].window = reinterpret_cast<HWND>(static_cast<uintptr_t>(record.window));
      entries_[fill].message = record.callbackMessage;
      entries_[fill].id = record.id;
      NKDbgPrintfW(u">> [CShellNotifyIcon::GetAPIHookInfo()] - (%d)Get image\r\n", index);
      ++fill;
    } else {
      NKDbgPrintfW(u">> [CShellNotifyIcon::GetAPIHookInfo()] - (%d)Icon handle is not valid\r\n", index);
    }
  }
  ce::LeaveSharedLock(lockView_);
  NKDbgPrintfW(u">> [CShellNotifyIcon::GetAPIHookInfo()] - Done\r\n");
  return true;
}

std::shared_ptr<nuvex::Image> CShellNotifyIcon::GetIconImage(uint32_t index) const {
  if (index >= entries_.size()) return nullptr;
  return entries_[index].image;
}

void CShellNotifyIcon::SendEvent(int32_t index) const {
  // A negative index is rejected before the unsigned conversion, which would turn it into a huge
  // value.
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return;
  const Entry& entry = entries_[static_cast<size_t>(index)];
  // The handle came from another program's record: only a window of the
  // device is posted to.
  if (!entry.image || entry.window == nullptr || !IsWindow(entry.window)) return;
  PostMessageW(entry.window, entry.message, entry.id, kLeftButtonDown);
}

void CShellNotifyIcon::ReleaseRegions() {
  // The lock stays as it is: the tray may hold it, and the region outlives
  // this object.
  if (dataView_ != nullptr) UnmapViewOfFile(dataView_);
  if (lockView_ != nullptr) UnmapViewOfFile(lockView_);
  if (dataMapping_ != nullptr) CloseHandle(dataMapping_);
  if (lockMapping_ != nullptr) CloseHandle(lockMapping_);
  // Nulled afterwards, so the destructor's release after a failed initialisation does nothing
  // more.
  dataView_ = lockView_ = nullptr;
  dataMapping_ = lockMapping_ = nullptr;
}

}  // namespace Velora::Services::ShellNotifyIcon
