/*
 * Opens the program's single connection to the contact store and turns the store's folder messages
 * into the three change events. Instance opens the store on the UI thread in this order: COM, the
 * application object, logon with the hidden window, the contacts folder, local and remote
 * notifications, then the two named properties. Writes take the recursive lock and throw only when
 * no item can be created; look-ups answer null rather than throw. WindowProcedure reaches the
 * store only through g_instance.
 */
#include "services/contacts/poom_database.h"

#include <array>

#include "foundation/base/exception.h"
#include "foundation/dispatch/ui_thread.h"
#include "foundation/strings/decimal_scan.h"
#include "platform/ce/errors.h"
#include "platform/ce/kernel/com.h"
#include "platform/ce/velora_assert.h"
#include "platform/pim/pim_item.h"
#include "services/contacts/contact_property_table.h"
#include "services/contacts/contacts_log.h"

namespace Velora::services::contacts {
namespace {

using Velora::database::DatabaseOperationResult;

constexpr char16_t kFunctionPrefix[] = u"Velora::services::contacts::PoomDatabase::";
constexpr int32_t kLevelTrace = 0;

// The one store and its window, both touched on the UI thread only.
PoomDatabase* g_instance = nullptr;

// Every failure while opening goes through here, so the exception names the method with its full
// path, such as Velora::services::contacts::PoomDatabase::InitializePoom, and the line.
[[noreturn]] void Throw(HRESULT hr, const char16_t* function, int32_t line) {
  throw Velora::Exception(hr, Velora::string(kFunctionPrefix) + function, line);
}

// Gives the store's value-type bits for GetIDsFromNames; any other type gives 0 and adds no type
// to the flags.
WORD PoomValueType(const std::type_info& type) {
  if (type == typeid(Velora::string)) return pim::CEVT_LPWSTR;
  if (type == typeid(boost::gregorian::date)) return pim::CEVT_FILETIME;
  if (type == typeid(ByteArray)) return pim::CEVT_PIM_STREAM;
  if (type == typeid(uint32_t)) return pim::CEVT_UI4;
  if (type == typeid(bool)) return pim::CEVT_BOOL;
  return 0;
}

}  // namespace

PoomDatabase* PoomDatabase::Instance() {
  VELORA_ASSERT(OnUiThread());
  // A failed InitializePoom deletes the half-opened store, whose destructor undoes only the steps
  // that succeeded, and rethrows with g_instance still null, so the next call starts afresh.
  if (g_instance == nullptr) {
    auto* store = new PoomDatabase();
    try {
      store->InitializePoom();
    } catch (...) {
      delete store;
      throw;
    }
    g_instance = store;
  }
  return g_instance;
}

PoomDatabase* PoomDatabase::Existing() { return g_instance; }

void PoomDatabase::DestroyInstance() {
  // g_instance is cleared before the delete. The favourites released in the destructor then see
  // that Existing() is no longer their store and skip disconnecting, and WindowProcedure ignores
  // any message that comes meanwhile.
  PoomDatabase* store = g_instance;
  g_instance = nullptr;
  delete store;
}

PoomDatabase::PoomDatabase() = default;

// Also what is left of a store whose opening failed part-way.
PoomDatabase::~PoomDatabase() {
  // The COM objects are released, and the application logged off, before CoUninitialize, which
  // runs only if CoInitializeEx succeeded.
  m_FavoriteResult.reset();
  m_ContactsFolder.reset();
  if (m_Application) m_Application->Logoff();
  m_Application.reset();
  if (m_ComInitialized) CoUninitialize();
}

void PoomDatabase::InitializePoom() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (FAILED(hr)) Throw(hr, u"InitializePoom", __LINE__);
  // Set only after success, so a failed CoInitializeEx is never balanced by CoUninitialize.
  m_ComInitialized = true;
  hr = pim::Application::Create(&m_Application);
  if (FAILED(hr)) Throw(hr, u"InitializePoom", __LINE__);
  hr = m_Application->Logon(m_Window.handle());
  if (FAILED(hr)) Throw(hr, u"InitializePoom", __LINE__);
  hr = m_Application->GetDefaultFolder(pim::olFolderContacts, &m_ContactsFolder);
  if (FAILED(hr)) Throw(hr, u"InitializePoom", __LINE__);
  // Both this process's changes and every other program's reach the window.
  const std::array<pim::CEPROPVAL, 1> notifications = {
      pim::CEPROPVAL{pim::PIMPR_FOLDERNOTIFICATIONS,
                     0,
                     uint32_t{pim::PIMFOLDERNOTIFICATION_LOCAL | pim::PIMFOLDERNOTIFICATION_REMOTE}}};
  hr = m_ContactsFolder->SetProps(notifications);
  if (FAILED(hr)) Throw(hr, u"InitializePoom", __LINE__);
  // The results are not checked: a failed registration leaves opening successful. ZeqFavorite is
  // indexed, and GetFavorite restricts on it.
  RegisterNamedProperty(ZeqFavorite, typeid(bool), true);
  RegisterNamedProperty(DefaultContactMethodID, typeid(uint32_t), false);
}

bool PoomDatabase::RegisterNamedProperty(ContactPropertyID id, const std::type_info& valueType, bool indexed) {
  std::lock_guard lock(m_Lock);
  ContactPropertyEntry& entry = ContactPropertyTable()[id];
  const DWORD flags = PoomValueType(valueType) | pim::PIM_CREATE | (indexed ? pim::PIM_INDEXED : 0);
  const std::array<std::u16string_view, 1> names = {entry.poomName};
  pim::CEPROPID identifier = 0;
  // On failure this returns true without touching the table entry.
  if (FAILED(m_Application->GetIDsFromNames(names, flags, &identifier))) return true;
  entry.poomId = identifier;
  LogContacts(kLevelTrace, [&](Velora::Log::LogStream& line) {
    line << u"Created an ID for " << entry.poomName << u" (" << identifier << u")\n";
  });
  return false;
}

DatabaseOperationResult::Value PoomDatabase::Insert(PoomContact* contact) {
  VELORA_ASSERT(OnUiThread());
  std::lock_guard lock(m_Lock);
  boost::intrusive_ptr<pim::Item> item;
  const HRESULT created = m_Application->CreateItem(pim::olContactItem, &item);
  // Only a failure to create the item throws; a failed commit comes back as a result.
  if (FAILED(created)) Throw(created, u"Insert", __LINE__);
  const HRESULT hr = contact->CommitProperties(item.get());
  if (SUCCEEDED(hr)) return DatabaseOperationResult::Success;
  // E_FAIL from the commit maps to BadField; every other failure maps to Unknown.
  return hr == E_FAIL ? DatabaseOperationResult::BadField : DatabaseOperationResult::Unknown;
}

DatabaseOperationResult::Value PoomDatabase::Update(PoomContact* contact) {
  VELORA_ASSERT(OnUiThread());
  std::lock_guard lock(m_Lock);
  return FAILED(contact->CommitProperties(nullptr)) ? DatabaseOperationResult::Unknown
                                                    : DatabaseOperationResult::Success;
}

DatabaseOperationResult::Value PoomDatabase::Delete(PoomContact* contact) {
  VELORA_ASSERT(OnUiThread());
  std::lock_guard lock(m_Lock);
  pim::Item* item = contact->GetItem();
  if (item == nullptr) return DatabaseOperationResult::DoesNotExist;
  const HRESULT hr = item->Delete();
  // Detached even when Delete failed; E_INVALIDARG is read as an item that no longer exists.
  contact->Detach();
  if (SUCCEEDED(hr)) return DatabaseOperationResult::Success;
  return hr == E_INVALIDARG ? DatabaseOperationResult::DoesNotExist : DatabaseOperationResult::Unknown;
}

boost::intrusive_ptr<PoomContact> PoomDatabase::GetContactByOid(int32_t oid) {
  VELORA_ASSERT(OnUiThread());
  boost::intrusive_ptr<pim::Item> item;
  // A failed look-up and a success without an item both give null.
  if (FAILED(m_Application->GetItemFromOid(oid, &item)) || !item) return nullptr;
  return new PoomContact(item.get());
}

boost::intrusive_ptr<PoomContact> PoomDatabase::GetContactByID(const Velora::string& id) {
  int32_t oid = 0;
  // The whole text must be a signed 32-bit decimal: "123" is looked up, while "12a" finds nothing
  // and never reaches the store.
  if (!zentrix::ScanSigned32Exact(id.c_str(), &oid)) return nullptr;
  return GetContactByOid(oid);
}

LRESULT PoomDatabase::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages for other folders, and any that arrive once the store is gone, go only to the default
  // procedure; contacts messages are handled and then passed on as well.
  if (lParam == pim::olFolderContacts && g_instance != nullptr) {
    // The identifier is the low 32 bits of wParam.
    g_instance->OnNotification(message, static_cast<int32_t>(static_cast<uint32_t>(wParam)));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

void PoomDatabase::OnNotification(UINT message, int32_t oid) {
  VELORA_ASSERT(OnUiThread());
  LogContacts(kLevelTrace, [&](Velora::Log::LogStream& line) {
    Velora::string text;
    text.format(u"Contact notification 0x%x for %ld\n", message, oid);
    line << text;
  });
  switch (message) {
    case pim::PIM_ITEM_CREATED_LOCAL:
    case pim::PIM_ITEM_CREATED_REMOTE:
      // A new contact object is made for each notification; if the item is gone again, no event
      // fires.
      if (const boost::intrusive_ptr<PoomContact> contact = GetContactByOid(oid)) OnContactCreated(contact.get());
      break;
    case pim::PIM_ITEM_DELETED_LOCAL:
    case pim::PIM_ITEM_DELETED_REMOTE: OnContactDeleted(oid); break;
    case pim::PIM_ITEM_CHANGED_LOCAL:
    case pim::PIM_ITEM_CHANGED_REMOTE:
      // Noted for the oid before the listeners hear of the change.
      PoomContact::NoteItemChanged(oid);
      if (const boost::intrusive_ptr<PoomContact> contact = GetContactByOid(oid)) OnContactChanged(contact.get());
      break;
    default: break;
  }
}

}  // namespace Velora::services::contacts
