/*
 * Implements the contacts application and its folder over the shared PimStore. Create opens the
 * store; Logon may start a ChangeFollower that posts to a window, and most calls refuse with
 * E_UNEXPECTED until logged on. Folder holds the application and forwards its notification mask to
 * it, and the application keeps the mask in notifications_ so that a follower started later picks
 * it up. Items and collections share the store pointer.
 */
#include "platform/pim/pim_application.h"

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/kernel/descriptor_room.h"
#include "platform/ce/last_error.h"
#include "platform/ce/sqlite_errors.h"
#include "platform/pim/change_follower.h"
#include "platform/pim/item_collection.h"
#include "platform/pim/pim_faults.h"
#include "platform/pim/pim_item.h"
#include "platform/pim/pim_store.h"

namespace pim {
namespace {

// Why the store or its change follower could not be opened. Asked while the
// failed one still holds what it opened: a process out of descriptors is
// said as such, so that its caller can name it. Otherwise the reason the
// store gave (a full disk, a damaged file) is said; one without a reason
// stays E_FAIL.
HRESULT OpeningFailure(DWORD reason) {
  // The descriptor shortage is checked first and takes precedence over the store's own reason.
  const DWORD shortage = ce::DescriptorShortage();
  if (shortage != ERROR_SUCCESS) return HRESULT_FROM_WIN32(static_cast<LONG>(shortage));
  return ce::sqlite::StoreFailure(reason);
}

}  // namespace

Folder::Folder(boost::intrusive_ptr<Application> application) : application_(std::move(application)) {}

HRESULT Folder::SetProps(std::span<const CEPROPVAL> values) {
  for (const CEPROPVAL& value : values) {
    const auto* mask = std::get_if<uint32_t>(&value.value);
    // Only the folder-notification property with a 32-bit value is accepted; any other entry fails
    // the call, though the entries before it have already been applied.
    if (value.propid != PIMPR_FOLDERNOTIFICATIONS || mask == nullptr) return E_INVALIDARG;
    application_->SetNotifications(*mask);
  }
  return S_OK;
}

HRESULT Folder::get_Items(boost::intrusive_ptr<ItemCollection>* out) {
  // The folder checks the application's logon state at each call, so a folder kept past Logoff
  // fails here.
  if (!application_->loggedOn_) return E_UNEXPECTED;
  *out = new ItemCollection(application_->store_, olFolderContacts);
  return S_OK;
}

HRESULT Application::Create(boost::intrusive_ptr<Application>* out) {
  std::shared_ptr<PimStore> store = PimStore::Current();
  // GetLastError carries the store's reason for failing to open.
  if (!store) return OpeningFailure(GetLastError());
  *out = new Application(std::move(store));
  return S_OK;
}

Application::Application(std::shared_ptr<PimStore> store) : store_(std::move(store)) {}

Application::~Application() = default;

HRESULT Application::Logon(HWND window) {
  // A second Logon without a Logoff fails.
  if (loggedOn_) return E_UNEXPECTED;
  // A null window logs on without a follower, so no change messages are posted.
  if (window != nullptr) {
    auto follower = std::make_unique<ChangeFollower>(store_->file(), window, store_->origin());
    if (!follower->ok()) {
      const DWORD threadError = follower->threadError();
      // A thread start error is returned as it is; otherwise the failure is put down to opening,
      // with no reason from the store.
      return threadError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(static_cast<LONG>(threadError))
                                          : OpeningFailure(ERROR_SUCCESS);
    }
    // The mask set before logon is applied before the follower is kept.
    follower->SetNotifications(notifications_);
    follower_ = std::move(follower);
  }
  loggedOn_ = true;
  return S_OK;
}

HRESULT Application::Logoff() {
  if (!loggedOn_) return E_UNEXPECTED;
  // Destroying the follower stops its thread.
  follower_.reset();
  loggedOn_ = false;
  return S_OK;
}

void Application::SetNotifications(DWORD mask) {
  // Kept even without a follower, so that the next Logon applies it.
  notifications_ = mask;
  if (follower_) follower_->SetNotifications(mask);
}

HRESULT Application::GetDefaultFolder(int folder, boost::intrusive_ptr<Folder>* out) {
  if (!loggedOn_) return E_UNEXPECTED;
  if (folder != olFolderContacts) return E_INVALIDARG;
  *out = new Folder(this);
  return S_OK;
}

HRESULT Application::CreateItem(int type, boost::intrusive_ptr<Item>* out) {
  // Exchange runs before the logon check, so its failure takes precedence over E_UNEXPECTED.
  if (const HRESULT hr = Exchange(Operation::CreateItem); FAILED(hr)) return hr;
  if (!loggedOn_) return E_UNEXPECTED;
  if (type != olContactItem) return E_INVALIDARG;
  *out = new Item(store_, 0, olFolderContacts);
  return S_OK;
}

HRESULT Application::GetItemFromOid(int32_t oid, boost::intrusive_ptr<Item>* out) {
  if (const HRESULT hr = Exchange(Operation::GetItemFromOid); FAILED(hr)) return hr;
  if (!loggedOn_) return E_UNEXPECTED;
  if (oid <= 0) return E_INVALIDARG;
  // Any answer from Exists other than S_OK, S_FALSE included, is returned as it is.
  if (const HRESULT hr = store_->Exists(oid); hr != S_OK) return hr;
  *out = new Item(store_, oid, olFolderContacts);
  return S_OK;
}

HRESULT Application::GetIDsFromNames(std::span<const std::u16string_view> names, DWORD flags, CEPROPID* ids) {
  if (!loggedOn_) return E_UNEXPECTED;
  for (size_t i = 0; i < names.size(); ++i) {
    // Stops at the first failing name; the ids before it are already filled.
    if (const HRESULT hr = store_->IdFromName(names[i], flags, &ids[i]); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT Application::FindMatchingContact(std::u16string_view number, boost::intrusive_ptr<Item>* out,
                                         CEPROPID* matched) {
  if (!loggedOn_) return E_UNEXPECTED;
  int32_t oid = 0;
  if (const HRESULT hr = store_->FindByNumber(number, &oid, matched); FAILED(hr)) return hr;
  *out = new Item(store_, oid, olFolderContacts);
  return S_OK;
}

HRESULT Application::ChooseContact(int32_t* oid, CEPROPID* property) {
  if (!loggedOn_) return E_UNEXPECTED;
  // The request is journaled before the store's answer is taken; a failed journal write gives
  // E_FAIL.
  if (!ce::AppendJournalLine(u"choose contact")) return E_FAIL;
  const HRESULT hr = store_->TakeChoice(oid, property);
  if (hr != S_OK) return hr;
  // A chosen identifier of 0 means nothing was chosen, reported as S_FALSE.
  return *oid == 0 ? S_FALSE : S_OK;
}

}  // namespace pim
