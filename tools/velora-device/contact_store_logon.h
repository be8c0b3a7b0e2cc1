// The contact store logged on to as the phone's other programs log on, by
// every contact command alike.
#pragma once

#include <optional>
#include <string>

#include "platform/ce/types.h"
#include "platform/pim/pim_application.h"
#include "platform/pim/pim_item.h"

namespace velora::device {

// Logged on with `window` for the store's change messages, or without one
// for commands that only write and read; null when the store cannot be
// opened, with `*failure` the line that says why.
boost::intrusive_ptr<pim::Application> LogOnToContacts(HWND window, std::string* failure);

// The contact `oid` (parsed from `word`; nullopt when it names none), for
// the commands on one contact; null with `*failure` the line that says why:
// that there is no such contact only when the store holds none, otherwise
// why the store could not be read.
boost::intrusive_ptr<pim::Item> FindContact(pim::Application& application, std::optional<int32_t> oid,
                                            const std::string& word, std::string* failure);

}  // namespace velora::device
