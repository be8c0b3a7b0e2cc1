/*
 * Builds what the contact commands share: an application created and logged on, and one contact
 * fetched by oid, with each failure turned into the line the caller prints.
 */
#include "tools/velora-device/contact_store_logon.h"

#include "tools/velora-device/command_errors.h"

namespace velora::device {

boost::intrusive_ptr<pim::Application> LogOnToContacts(HWND window, std::string* failure) {
  boost::intrusive_ptr<pim::Application> application;
  HRESULT result = pim::Application::Create(&application);
  if (SUCCEEDED(result)) result = application->Logon(window);
  if (SUCCEEDED(result)) return application;
  *failure = "cannot open the contact store" + StoreResultReason(result);
  return nullptr;
}

boost::intrusive_ptr<pim::Item> FindContact(pim::Application& application, std::optional<int32_t> oid,
                                            const std::string& word, std::string* failure) {
  boost::intrusive_ptr<pim::Item> item;
  // A nullopt oid is answered with E_INVALIDARG without asking the store, so it and a store's own
  // E_INVALIDARG both read as "no contact WORD".
  const HRESULT found = oid ? application.GetItemFromOid(*oid, &item) : E_INVALIDARG;
  if (SUCCEEDED(found)) return item;
  *failure = found == E_INVALIDARG ? "no contact " + word : "cannot read contact " + word + StoreResultReason(found);
  return nullptr;
}

}  // namespace velora::device
