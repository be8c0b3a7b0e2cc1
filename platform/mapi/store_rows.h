// The rows of one message store in messages.db, removed inside a write
// transaction the caller holds: its messages with their recipients, the
// settings of the e-mail account that made it, and the store itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ce/sqlite_connection.h"
#include "platform/mapi/message_stores.h"

namespace mapi {

// kDone with the store's entry identifier (the key of its secret, which the
// caller forgets once the transaction is committed), kNotThere, or kFailed
// with why as the thread's last error.
StoreChange DeleteStoreRows(ce::sqlite::Connection& db, const std::u16string& displayName,
                            std::vector<uint8_t>& entryId);

}  // namespace mapi
