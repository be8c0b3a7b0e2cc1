// A stored message's properties as the interface hands them out: the ten
// header properties, the entry identifiers, and the status bits that tell
// which body streams it has.
#pragma once

#include <span>
#include <vector>

#include "platform/mapi/entry_ids.h"
#include "platform/mapi/messages_db.h"
#include "platform/mapi/property_values.h"

namespace mapi {

// One value per tag; PT_ERROR with MAPI_E_NOT_FOUND where the message has no
// such property.
std::vector<SPropValue> MessageProps(StoredMessage message, const SessionPrefix& prefix, std::span<const ULONG> tags);
// The stored values MessageProps needs for `tags`.
HeaderValues HeaderValuesFor(std::span<const ULONG> tags);
// The messages table's column a table sorts by for `tag`; empty for none.
std::string_view SortColumn(ULONG tag);
// The recipient's values for `tags`, as its row of the recipient table.
SRow RecipientRow(const StoredRecipient& recipient, std::span<const ULONG> tags);

}  // namespace mapi
