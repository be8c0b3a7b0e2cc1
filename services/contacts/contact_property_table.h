// Each contact property's identifier in the phone's store and its name there
// (also the field name of query restrictions). The program's own two named
// properties (DefaultContactMethodID and ZeqFavorite) have identifier 0 until
// the store registers them.
#pragma once

#include <array>

#include "platform/pim/pim_types.h"
#include "services/contacts/contact_property_id.h"

namespace Velora::services::contacts {

struct ContactPropertyEntry {
  pim::CEPROPID poomId;
  const char16_t* poomName;
};

using ContactPropertyTableType = std::array<ContactPropertyEntry, NumProperties>;

// Read and written on the UI thread only.
ContactPropertyTableType& ContactPropertyTable();

// The id whose identifier is `poomId`, scanning from 0 up; NumProperties when
// none is. An identifier of 0 is nobody's, registered or not.
ContactPropertyID ContactPropertyFromPoomId(pim::CEPROPID poomId);

// The id of a POOM name, compared without regard to case; NumProperties when
// no entry has it.
ContactPropertyID ContactPropertyFromName(std::u16string_view name);

// The fourteen properties that address a contact: the phone numbers, the SMS
// address and the e-mail addresses.
bool IsContactMethod(ContactPropertyID id);
// The ten phone numbers among them, and the four addresses of messages.
bool IsPhoneNumber(ContactPropertyID id);
bool IsMessageAddress(ContactPropertyID id);

}  // namespace Velora::services::contacts
