// The names the phone's contact store gives its own properties, as query
// restrictions and sorts name them. The program's named properties are not
// here: the store keeps those in pim.db.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/pim/pim_types.h"

namespace pim {

struct PropertyName {
  CEPROPID id;
  const char16_t* name;
};

// In the order of the contacts service's property numbers 0 to 67.
using PropertyNames = std::array<PropertyName, 68>;
const PropertyNames& PhonePropertyNames();

// The identifier of a name, compared without regard to ASCII case.
std::optional<CEPROPID> PhonePropertyByName(std::u16string_view name);

}  // namespace pim
