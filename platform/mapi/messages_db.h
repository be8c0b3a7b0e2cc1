// messages.db on the device root (SQLite, WAL; made when missing): the
// message stores, their messages with recipients and body streams, and the
// change log every process with an advise follows. A message's ID is its row
// here, the same in every process; it keeps it when it moves.
#pragma once

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/sqlite_connection.h"
#include "platform/mapi/entry_ids.h"

namespace mapi {

std::filesystem::path MessagesFile();
// This thread's connection to the messages file of the device root in force
// now, opened on first use and again when that file is another; null when it
// cannot be opened or made, with the thread's last error saying why
// (sqlite_errors.h: ERROR_DISK_FULL, ERROR_TOO_MANY_OPEN_FILES ...). Holding it keeps it open after the thread moves
// on to another file.
std::shared_ptr<ce::sqlite::Connection> OpenMessages();

// The stored values of a message a read takes besides its id, store and
// folder: a read for some properties takes only what they are made of.
enum class HeaderValue { Class, SenderName, SenderAddress, Subject, DeliveryTime, Flags, Status, StreamLengths };
constexpr size_t kHeaderValueCount = 8;
using HeaderValues = std::bitset<kHeaderValueCount>;
inline constexpr HeaderValues kWholeHeader{(1u << kHeaderValueCount) - 1};
constexpr HeaderValues With(HeaderValue value) { return HeaderValues{1u << static_cast<unsigned>(value)}; }

// A value a read did not take is left empty (nullopt, or 0).
struct StoredMessage {
  int64_t id = 0;
  int64_t store = 0;
  Folder folder = Folder::Inbox;
  std::optional<std::u16string> messageClass, senderName, senderAddress, subject;
  std::optional<FILETIME> deliveryTime;
  uint32_t flags = 0;
  uint32_t status = 0;
  // The body streams: their bytes as ReadMessage reads them, and their
  // byte counts as every read gives them (nullopt: the message has none).
  std::optional<std::vector<uint8_t>> mime, body, html;
  std::optional<uint32_t> mimeLength, bodyLength, htmlLength;
};

struct StoredRecipient {
  ULONG type = MAPI_TO;
  std::u16string name, address, addressType;
};

// The whole message, its streams' bytes included.
std::optional<StoredMessage> ReadMessage(ce::sqlite::Connection& db, int64_t id);
// The message's `values` without its streams' bytes: what telling whether it
// is there, or reading its properties, needs.
std::optional<StoredMessage> ReadHeader(ce::sqlite::Connection& db, int64_t id, HeaderValues values);
std::vector<StoredRecipient> ReadRecipients(ce::sqlite::Connection& db, int64_t id);
// A folder's messages, each with its `values`, handed to `visit` one by one
// as a single read steps through them, in the order of `orderBy` (a column
// of the messages table, or empty for the order they came in).
void ForEachFolderHeader(ce::sqlite::Connection& db, int64_t store, Folder folder, HeaderValues values,
                         std::string_view orderBy, bool descending, const std::function<void(StoredMessage&&)>& visit);

// One entry of the change log.
struct Change {
  ULONG event = 0;  // fnevObjectCreated...
  int64_t store = 0;
  int64_t message = 0;
  Folder folder = Folder::Inbox;
  Folder oldFolder = Folder::Inbox;  // moved only
  std::vector<ULONG> tags;           // modified only
};

// Runs `write` in one write transaction and logs the changes it names with
// it; after the commit every follower is woken. False when the database
// refuses or `write` does, with the thread's last error saying why.
bool WriteMessages(const std::function<bool(ce::sqlite::Connection&, std::vector<Change>&)>& write);

// Marks this process's entries in the change log.
int64_t ProcessOrigin();

}  // namespace mapi
