// The phone's web browser, a program outside Velora: opening an address in
// it is the journal line "browse ADDRESS".
#pragma once

#include <string_view>

namespace shell {

// False when the journal cannot be written.
bool BrowseTo(std::u16string_view address);

}  // namespace shell
