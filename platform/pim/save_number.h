// The phone's own flow that saves a phone number into a new or existing
// contact, owned by `owner`: journalled as "save number NUMBER"; the program
// learns no result.
#pragma once

#include <string_view>

#include "platform/ce/types.h"

namespace pim {

void SaveNumberToContact(HWND owner, std::u16string_view number);

}  // namespace pim
