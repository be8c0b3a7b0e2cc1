// A message arriving on the phone from outside, as the radio or the mail
// transport hands it over: into the store's Inbox, unread, stamped now.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/mapi/message_writes.h"

namespace velora::device {

// Prints the new message's number; exit 1, said on `err`, for an unknown
// store or a refused write.
int DeliverToInbox(const std::u16string& store, mapi::ArrivingMessage message, std::ostream& out, std::ostream& err);

}  // namespace velora::device
