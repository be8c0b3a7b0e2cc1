// The program's one logged-on connection to the phone's contact store: it
// writes contacts back (Insert, Update, Delete), finds them by identifier,
// registers the program's two named properties and reports contacts created,
// changed and deleted anywhere on the phone. Its hidden window receives the
// store's change messages; everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <typeinfo>

#include <boost/intrusive_ptr.hpp>

#include "foundation/events/event.h"
#include "foundation/strings/bstring.h"
#include "platform/ce/types.h"
#include "platform/pim/pim_application.h"
#include "services/common/database/query_enums.h"
#include "services/contacts/contact_notification_window.h"
#include "services/contacts/contact_property_id.h"
#include "services/contacts/poom_contact.h"

namespace Velora::services::contacts {

class PoomDatabase {
 public:
  // Created on first call; a Velora::Exception thrown while opening the store
  // leaves no store, and the next call tries again.
  static PoomDatabase* Instance();
  // Destroys the store if there is one (the application at exit).
  static void DestroyInstance();

  PoomDatabase(const PoomDatabase&) = delete;
  PoomDatabase& operator=(const PoomDatabase&) = delete;

  zentrix::event<void(PoomContact*)> OnContactChanged;
  zentrix::event<void(PoomContact*)> OnContactCreated;
  zentrix::event<void(int32_t)> OnContactDeleted;

  // Stores the contact's modified properties as a new contact.
  Velora::database::DatabaseOperationResult::Value Insert(PoomContact* contact);
  Velora::database::DatabaseOperationResult::Value Update(PoomContact* contact);
  // Detaches the contact whatever the store answers.
  Velora::database::DatabaseOperationResult::Value Delete(PoomContact* contact);

  // A new contact object over the item, or null.
  boost::intrusive_ptr<PoomContact> GetContactByOid(int32_t oid);
  // The decimal text GetIDForLua gives; text that is not a number of 32 bits
  // finds nothing.
  boost::intrusive_ptr<PoomContact> GetContactByID(const Velora::string& id);

  // False on success; a failure leaves the table's identifier 0.
  bool RegisterNamedProperty(ContactPropertyID id, const std::type_info& valueType, bool indexed);

 private:
  PoomDatabase();
  ~PoomDatabase();
  void InitializePoom();
  static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void OnNotification(UINT message, int32_t oid);

  // Held for the whole of each write and of the named-property registration;
  // re-entrant, so that a listener of a write may write again.
  std::recursive_mutex m_Lock;
  boost::intrusive_ptr<pim::Application> m_Application;
  boost::intrusive_ptr<pim::Folder> m_ContactsFolder;
  bool m_ComInitialized = false;
  ContactNotificationWindow m_Window{&PoomDatabase::WindowProcedure};
};

}  // namespace Velora::services::contacts
