// The writes of a message's parts inside a transaction of WriteMessages,
// shared by the message object's calls and by a delivery, which writes a
// whole message in one commit as the radio or the mail transport hands it
// over.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/mapi/messages_db.h"
#include "platform/mapi/property_values.h"

namespace mapi {

// The header texts, the delivery time, the flags and the status, each of its
// tag's type.
bool AreWritableProps(std::span<const SPropValue> values);
bool IsBodyStream(ULONG tag);

bool WriteProps(ce::sqlite::Connection& db, int64_t id, std::span<const SPropValue> values);
bool AddRecipients(ce::sqlite::Connection& db, int64_t id, const SRowSet& recipients);
bool WriteStream(ce::sqlite::Connection& db, int64_t id, ULONG tag, std::span<const uint8_t> bytes);

// A message as it arrives: its properties, recipients and body streams.
struct ArrivingMessage {
  std::vector<SPropValue> props;
  SRowSet recipients;
  std::map<ULONG, std::vector<uint8_t>> streams;
};

// Stores it in the store's folder in one commit, told as one creation; its
// number in messages.db, or nullopt when the store is gone, a value is not
// writable or the database refuses.
std::optional<int64_t> DeliverMessage(int64_t store, Folder folder, const ArrivingMessage& message);

// Moves message `id` into `folder` of its store in one commit, told as a
// move (as the messaging program does when the user deletes a message into
// Deleted Items); false when there is no such message or the database
// refuses.
bool MoveMessage(int64_t id, Folder folder);

}  // namespace mapi
