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
// The MMS client's forwarding form for the message: what its transport
// library's forwarding export does (platform/mms/transport_abi.h).
HRESULT MmsClientForwardMessage(std::span<const uint8_t> entryId);
