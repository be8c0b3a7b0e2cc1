// The phone's web browser, a program outside Velora: "OperaL.exe", started
// with the address as its command line, the one argument it gets; the
// journal shows "launch OperaL.exe ADDRESS". Every way the shell opens an
// address in the browser goes through here.
#pragma once

#include <string_view>

namespace shell {

// The address goes as it is: not split, not encoded again, nothing put
// before it. False when the browser cannot be started (the journal cannot
// be written).
bool BrowseTo(std::u16string_view address);

}  // namespace shell
