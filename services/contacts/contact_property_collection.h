// A batch of properties to read or write together. The collection holds
// them without owning them, except those it adopts: a script's property,
// which then lives as long as the collection, so that a batch never points
// at a property whose script variable went away. Adding or clearing fires no
// collection event: a batch is filled before anyone watches it.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/lists/simple_collection.h"
#include "services/contacts/contact_property.h"

namespace Velora::services::contacts {

class ContactPropertyCollection : public Velora::SimplePtrCollection<ContactProperty> {
 public:
  void AddProperty(ContactProperty* property) { AddItem(property); }
  // Appends the property and owns it from now on.
  void AdoptProperty(std::unique_ptr<ContactProperty> property) {
    m_Adopted.reserve(m_Adopted.size() + 1);
    m_items.reserve(m_items.size() + 1);
    AddItem(property.get());
    m_Adopted.push_back(std::move(property));
  }

  // Drops the entries without a value, keeping the order of the rest, so that
  // a batch can be written without the empty ones failing it.
  void ClearEmptyProperties() {
    std::erase_if(m_items, [](const ContactProperty* p) { return p != nullptr && !p->HasValue(); });
  }

 private:
  // Kept until the collection goes, even once cleared from the batch: a
  // script may still hold them.
  std::vector<std::unique_ptr<ContactProperty>> m_Adopted;
};

}  // namespace Velora::services::contacts
