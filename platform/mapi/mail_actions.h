// What the phone's messaging program and the outside MMS client do for a
// message, outside Velora: each is a journal line naming the message by its
// number in messages.db, the same in every process ("display 12",
// "sync ActiveSync", "mms forward 12").
#pragma once

#include <span>

#include "platform/ce/types.h"

// Opens the message in the messaging program. E_INVALIDARG for an entry
// identifier of no message.
HRESULT MailDisplayMessage(std::span<const uint8_t> entryId);
// Starts a synchronisation of the account; `flags` change nothing here.
HRESULT MailSyncMessages(LPCWSTR account, DWORD flags);
// The MMS client's forwarding form for the message, as its transport library
// at `library` (an absolute path) offers it.
HRESULT ForwardMsgWithUI(LPCWSTR library, std::span<const uint8_t> entryId);
