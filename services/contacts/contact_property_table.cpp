/*
 * Builds, on first use, the table that maps each ContactPropertyID by index to a phone property id
 * and name. Lookups in either direction search that table. It also sorts ids into phone numbers
 * and message addresses, which together make the contact methods.
 */
#include "services/contacts/contact_property_table.h"

#include <algorithm>

#include "platform/ce/text.h"
#include "platform/pim/property_names.h"

namespace Velora::services::contacts {
ContactPropertyTableType& ContactPropertyTable() {
  // The phone's own properties in their numbers' order, then the program's
  // two named ones, registered by the store.
  static ContactPropertyTableType table = [] {
    ContactPropertyTableType entries{};
    const auto& names = pim::PhonePropertyNames();
    // The build fails if the phone's name list stops ending just before DefaultContactMethodID,
    // since indexes 68 and 69 hold the program's names.
    static_assert(std::tuple_size_v<pim::PropertyNames> == DefaultContactMethodID);
    for (size_t i = 0; i < names.size(); ++i) entries[i] = {names[i].id, names[i].name};
    entries[DefaultContactMethodID] = {0, u"ZeqFavoriteNumber"};
    entries[ZeqFavorite] = {0, u"ZeqFavorite"};
    return entries;
  }();
  return table;
}

ContactPropertyID ContactPropertyFromPoomId(pim::CEPROPID poomId) {
  // Id 0 is what the program's named entries hold here, so it answers NumProperties instead of
  // matching one of them.
  if (poomId == 0) return NumProperties;
  const auto& table = ContactPropertyTable();
  const auto at = std::ranges::find(table, poomId, &ContactPropertyEntry::poomId);
  // When no entry matches, the result is the table's size.
  return static_cast<ContactPropertyID>(at - table.begin());
}

ContactPropertyID ContactPropertyFromName(std::u16string_view name) {
  const auto& table = ContactPropertyTable();
  const auto at = std::ranges::find_if(
      table, [&](const ContactPropertyEntry& e) { return ce::EqualsIgnoringAsciiCase(e.poomName, name); });
  // Names are compared ignoring ASCII case only; when no name matches, the result is the table's
  // size.
  return static_cast<ContactPropertyID>(at - table.begin());
}

bool IsPhoneNumber(ContactPropertyID id) {
  switch (id) {
    case BusinessTelephoneNumber:
    case MobileTelephoneNumber:
    case HomeTelephoneNumber:
    case PagerNumber:
    case CarTelephoneNumber:
    case CompanyTelephoneNumber:
    case BusinessTelephoneNumber2:
    case HomeTelephoneNumber2:
    case RadioTelephoneNumber:
    case AssistantTelephoneNumber: return true;
    default: return false;
  }
}

// Counts SMS and the three email addresses; MMS and the IM addresses are not included.
bool IsMessageAddress(ContactPropertyID id) {
  return id == SMS || id == EmailAddress1 || id == EmailAddress2 || id == EmailAddress3;
}

bool IsContactMethod(ContactPropertyID id) { return IsPhoneNumber(id) || IsMessageAddress(id); }

}  // namespace Velora::services::contacts
