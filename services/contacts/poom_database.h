// The program's one logged-on connection to the phone's contact store: it
// writes contacts back (Insert, Update, Delete), finds them by identifier,
// registers the program's two named properties and reports contacts created,
// changed and deleted anywhere on the phone; it answers queries with live
// results, keeps the favourites as one, finds contacts by phone number and
// opens the platform's chooser. Its hidden window receives the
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
#include "services/common/database/database.h"
#include "services/common/database/query_enums.h"
#include "services/contacts/contact_notification_window.h"
#include "services/contacts/contact_property_id.h"
#include "services/contacts/poom_contact.h"

namespace Velora::services::contacts {

class PoomQueryResult;

class PoomDatabase final : public Velora::database::IDatabase<PoomContact> {
 public:
  // Created on first call; a Velora::Exception thrown while opening the store
  // leaves no store, and the next call tries again.
  static PoomDatabase* Instance();
  // Destroys the store if there is one (the application at exit).
  static void DestroyInstance();
  // The store, or null when there is none; never makes one.
  static PoomDatabase* Existing();

  PoomDatabase(const PoomDatabase&) = delete;
  PoomDatabase& operator=(const PoomDatabase&) = delete;

  zentrix::event<void(PoomContact*)> OnContactChanged;
  zentrix::event<void(PoomContact*)> OnContactCreated;
  zentrix::event<void(int32_t)> OnContactDeleted;

  // A live result of the contacts meeting `where` (a PoomWhereCondition;
  // null, or a restriction the store rejects: every contact), in the order of
  // `sortBy` (a PoomSortBy; null: the store's own).
  boost::intrusive_ptr<Velora::database::IQueryResult<PoomContact>> Select(Velora::database::IWhereCondition* where,
                                                                           Velora::database::ISortBy* sortBy) override;
  // Stores the contact's modified properties as a new contact.
  Velora::database::DatabaseOperationResult::Value Insert(PoomContact* contact) override;
  Velora::database::DatabaseOperationResult::Value Update(PoomContact* contact) override;
  // Detaches the contact whatever the store answers.
  Velora::database::DatabaseOperationResult::Value Delete(PoomContact* contact) override;

  // The favourite contacts, queried on the first call and the same live
  // result on every call.
  boost::intrusive_ptr<Velora::database::IQueryResult<PoomContact>> GetFavorite();
  // The contact a phone number belongs to (the call log, conversations), or
  // null; each call a new contact object.
  boost::intrusive_ptr<PoomContact> FindMatchingContact(const Velora::string& number);
  boost::intrusive_ptr<PoomContact> GetContactByNumber(const Velora::string& number);
  // The platform's contact chooser; null when the user cancels. With
  // `chooseNumber` the property picked becomes the contact's default contact
  // method when it is one.
  boost::intrusive_ptr<PoomContact> PickContact(bool chooseNumber);
  // The platform's flow that saves a number into some contact.
  void SaveNumberToContact(const Velora::string& number);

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
  boost::intrusive_ptr<Velora::database::IQueryResult<PoomContact>> m_FavoriteResult;
  ContactNotificationWindow m_Window{&PoomDatabase::WindowProcedure};
};

}  // namespace Velora::services::contacts
