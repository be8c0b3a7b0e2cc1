// The contact store logged on to as the phone's other programs log on, by
// every contact command alike.
#pragma once

#include <string>

#include "platform/ce/types.h"
#include "platform/pim/pim_application.h"

namespace velora::device {

// Logged on with `window` for the store's change messages, or without one
// for commands that only write and read; null when the store cannot be
// opened, with `*failure` the line that says why.
boost::intrusive_ptr<pim::Application> LogOnToContacts(HWND window, std::string* failure);

}  // namespace velora::device
