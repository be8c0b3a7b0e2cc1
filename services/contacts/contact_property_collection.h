// A batch of properties to read or write together. The collection holds
// them; it does not own them. Adding or clearing fires no collection event:
// a batch is filled before anyone watches it.
#pragma once

#include <algorithm>

#include "foundation/lists/simple_collection.h"
#include "services/contacts/contact_property.h"

namespace Velora::services::contacts {

class ContactPropertyCollection : public Velora::SimplePtrCollection<ContactProperty> {
 public:
  void AddProperty(ContactProperty* property) { AddItem(property); }

  // Drops the entries without a value, keeping the order of the rest, so that
  // a batch can be written without the empty ones failing it.
  void ClearEmptyProperties() {
    std::erase_if(m_items, [](const ContactProperty* p) { return p != nullptr && !p->HasValue(); });
  }
};

}  // namespace Velora::services::contacts
