// The properties the store works out from others instead of keeping: the
// display name (the file-as name, else first and last name, else the
// company) and the SMS and MMS addresses (the mobile number).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/pim/pim_types.h"

namespace pim {

bool IsComputed(CEPROPID id);

// The stored properties the computed ones are made from.
std::span<const CEPROPID> ComputedSources();

// The computed value, read through `stored` (a text or nothing per source);
// nullopt when there is nothing to make it from.
std::optional<std::u16string> Compute(CEPROPID id,
                                      const std::function<std::optional<std::u16string>(CEPROPID)>& stored);

}  // namespace pim
