// The program's one music-tables object and its registry notification.
#include <memory>
#include <vector>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/library/music_tables_database.h"
#include "services/media/library/mvdb_trace.h"

namespace Velora::Services::Melvane {
namespace {

// The UI thread's alone, as is every use of the tables.
std::unique_ptr<Database> g_database;
HREGNOTIFY g_notification = nullptr;
// Read by the notification thread, which starts after it is set.
int32_t g_ownerId = 0;

// On the UI thread: the names the notification delivered.
void ApplyStorageNames(const std::vector<BYTE>& data) {
  if (g_database) g_database->storageNames().CallBack_ModifyStorageNames(data.data(), static_cast<DWORD>(data.size()));
}

// On the platform's notification thread: the views read the names on the UI
// thread, so the change is carried there.
void StorageNamesChanged(HREGNOTIFY, void*, const BYTE* data, DWORD size) {
  std::vector<BYTE> copy;
  if (data != nullptr) copy.assign(data, data + size);
  Dispatcher::Post(g_ownerId, [copy = std::move(copy)] { ApplyStorageNames(copy); });
}

void CloseNotification() {
  if (g_notification == nullptr) return;
  RegistryCloseNotification(g_notification);
  g_notification = nullptr;
}

}  // namespace

Database& SongTables::Instance() {
  VELORA_ASSERT(OnUiThread());
  if (g_database) return *g_database;
  g_database = std::make_unique<Database>();
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) g_ownerId = dispatcher->NewOwnerId();
  CloseNotification();
  const HRESULT registered = RegistryNotifyCallback(
      HKEY_LOCAL_MACHINE, kMailboxKey, kAvailableStorageCard, &StorageNamesChanged, nullptr, nullptr, &g_notification);
  if (FAILED(registered)) {
    TraceMvdb(u"SongTables::registerRegistryNotify(): RegistryNotifyCallback Failed:%u",
              static_cast<DWORD>(registered));
    g_notification = nullptr;
  }
  g_database->storageNames().CallBack_ModifyStorageNames(nullptr, 0);
  return *g_database;
}

void SongTables::Shutdown() {
  CloseNotification();
  if (Dispatcher* dispatcher = Dispatcher::TryInstance()) dispatcher->Cancel(g_ownerId);
  g_database.reset();
}

}  // namespace Velora::Services::Melvane
