// Contact properties as velora-device reads and prints them: a field is a
// property's POOM name in the contacts service's table (ZeqFavorite and
// ZeqFavoriteNumber included), a value is text, a date YYYY-MM-DD, true or
// false, or for ZeqFavoriteNumber the POOM name of a contact method.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/pim_application.h"
#include "services/contacts/contact_property_id.h"

namespace velora::device {

struct ContactField {
  Velora::services::contacts::ContactPropertyID id;
  pim::CEPROPID poomId;
};

// nullopt for a name the table does not have, or, with the store's answer
// on `failure`, for a named property the store could not register. The
// program's named properties are registered as the shell registers them.
std::optional<ContactField> FindContactField(pim::Application& application, std::string_view name,
                                             HRESULT* failure = nullptr);

// Every field of the table, named properties resolved, in table order.
std::vector<ContactField> AllContactFields(pim::Application& application);

// FIELD=VALUE words as the records SetProps takes; an empty VALUE removes the
// property. False with a one-line reason, and `unknown` set when it was a
// field the table does not have.
bool ParseAssignments(pim::Application& application, const std::vector<std::string>& words,
                      std::vector<pim::CEPROPVAL>* values, std::string* error, bool* unknown);

// A stored value as `contact show` prints it.
std::string FormatFieldValue(const ContactField& field, const pim::CEPROPVAL& value);

std::string FieldName(const ContactField& field);

}  // namespace velora::device
