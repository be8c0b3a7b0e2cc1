// The store's queries and look-ups: Select and the favourites, contacts by
// phone number, the chooser and saving a number into a contact.
#include <array>

#include "foundation/base/exception.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/errors.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "platform/pim/item_collection.h"
#include "platform/pim/pim_item.h"
#include "platform/pim/save_number.h"
#include "services/contacts/contact_property_table.h"
#include "services/contacts/contacts_log.h"
#include "services/contacts/poom_database.h"
#include "services/contacts/poom_query_result.h"
#include "services/contacts/poom_sort_by.h"
#include "services/contacts/poom_where_condition.h"

namespace Velora::services::contacts {
namespace {

constexpr int32_t kLevelTrace = 0;
constexpr int32_t kLevelError = 3;

}  // namespace

// Runs under the write lock. Only failing to get the folder's items throws; everything after that
// falls back instead of failing.
boost::intrusive_ptr<Velora::database::IQueryResult<PoomContact>> PoomDatabase::Select(
    Velora::database::IWhereCondition* where, Velora::database::ISortBy* sortBy) {
  VELORA_ASSERT(OnUiThread());
  std::lock_guard lock(m_Lock);
  const DWORD start = GetTickCount();
  boost::intrusive_ptr<pim::ItemCollection> items;
  const HRESULT hr = m_ContactsFolder->get_Items(&items);
  if (FAILED(hr)) {
    throw Velora::Exception(hr, Velora::string(u"Velora::services::contacts::PoomDatabase::Select"), __LINE__);
  }
  // Only a PoomWhereCondition restricts the items. A null or any other condition type, like a
  // rejected restriction, leaves every contact.
  if (const auto* condition = dynamic_cast<PoomWhereCondition*>(where)) {
    const Velora::string restriction = condition->GetRestriction();
    boost::intrusive_ptr<pim::ItemCollection> restricted;
    if (SUCCEEDED(items->Restrict(restriction.view(), &restricted))) {
      items = std::move(restricted);
    } else {
      // Every contact rather than none: a list that shows something.
      LogContacts(kLevelError, [&](Velora::Log::LogStream& line) {
        Velora::string text;
        text.format(u"Restriction rejected: %s\n", restriction.c_str());
        line << text;
      });
    }
  }
  // Sorting likewise applies only to a PoomSortBy, descending when asked; the result of Sort is
  // not checked.
  if (const auto* sort = dynamic_cast<PoomSortBy*>(sortBy)) {
    items->Sort(sort->GetField().view(), sort->GetDirection() == Velora::database::SortDirection::Descending);
  }
  // The result reads its rows at once in SetItems and from then on follows the store's events.
  boost::intrusive_ptr<PoomQueryResult> result = new PoomQueryResult(this);
  result->SetItems(std::move(items));
  LogContacts(kLevelTrace, [&](Velora::Log::LogStream& line) {
    line << u"Select took " << (GetTickCount() - start) << u" to process\n";
  });
  return result;
}

boost::intrusive_ptr<Velora::database::IQueryResult<PoomContact>> PoomDatabase::GetFavorite() {
  VELORA_ASSERT(OnUiThread());
  // Queried once and kept, so every caller shares the same live result; the destructor releases it
  // first.
  if (!m_FavoriteResult) {
    LogContacts(kLevelTrace, [](Velora::Log::LogStream& line) { line << u"+++--- GetFavorite\n"; });
    PoomWhereCondition favorites;
    favorites.SetCondition(
        Velora::string(ContactPropertyTable()[ZeqFavorite].poomName), Velora::database::Operator::Equals, true);
    // No sort is given, so the store's own order is kept.
    m_FavoriteResult = Select(&favorites, nullptr);
  }
  LogContacts(kLevelTrace, [](Velora::Log::LogStream& line) { line << u"+++--- GetFavorite(2)\n"; });
  return m_FavoriteResult;
}

boost::intrusive_ptr<PoomContact> PoomDatabase::FindMatchingContact(const Velora::string& number) {
  VELORA_ASSERT(OnUiThread());
  boost::intrusive_ptr<pim::Item> item;
  pim::CEPROPID matched = 0;
  // The identifier of the matched property is not used; a call without an item gives null.
  if (FAILED(m_Application->FindMatchingContact(number.view(), &item, &matched)) || !item) return nullptr;
  return new PoomContact(item.get());
}

boost::intrusive_ptr<PoomContact> PoomDatabase::GetContactByNumber(const Velora::string& number) {
  return FindMatchingContact(number);
}

boost::intrusive_ptr<PoomContact> PoomDatabase::PickContact(bool chooseNumber) {
  VELORA_ASSERT(OnUiThread());
  int32_t oid = 0;
  pim::CEPROPID chosen = 0;
  // Only S_OK counts as a pick: any other success code, like any failure, gives null.
  if (m_Application->ChooseContact(&oid, &chosen) != S_OK) return nullptr;
  boost::intrusive_ptr<PoomContact> contact = GetContactByOid(oid);
  // Happens only with chooseNumber and when the oid still gives an item; the picked property's
  // store identifier is mapped to a contact property first.
  if (contact && chooseNumber) contact->SetDefaultContactMethod(ContactPropertyFromPoomId(chosen));
  return contact;
}

void PoomDatabase::SaveNumberToContact(const Velora::string& number) {
  VELORA_ASSERT(OnUiThread());
  // Returns nothing: what the user does in the flow is not reported back here.
  pim::SaveNumberToContact(m_Window.handle(), number.view());
}

}  // namespace Velora::services::contacts
