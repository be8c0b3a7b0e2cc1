/*
 * Writes a message's properties, recipients and body streams through a connection inside
 * WriteMessages' transaction. Each column name comes from a fixed table keyed by property tag.
 * WriteProps and WriteStream dereference that lookup unchecked, so callers must pass
 * AreWritableProps or IsBodyStream first. DeliverMessage checks everything before it opens the
 * database, then inserts the row, writes every part and logs one creation in a single commit.
 * MoveMessage changes a message's folder and logs a move.
 */
#include "platform/mapi/message_writes.h"

#include <string>

#include "platform/mapi/mapi_objects.h"

namespace mapi {
namespace {

// The messages table's column for a property a message's writer may set.
std::optional<std::string_view> WritableColumn(ULONG tag) {
  // Only these seven tags can be written; the entry identifiers, the lengths and the size are not
  // stored.
  switch (tag) {
    case PR_SENDER_NAME: return "sender_name";
    case PR_SENDER_EMAIL_ADDRESS: return "sender_address";
    case PR_SUBJECT: return "subject";
    case PR_MESSAGE_CLASS: return "message_class";
    case PR_MESSAGE_DELIVERY_TIME: return "delivery_time";
    case PR_MESSAGE_FLAGS: return "flags";
    case PR_MSG_STATUS: return "status";
    default: return std::nullopt;
  }
}

// Maps a body stream tag to its messages column; any other tag gives nullopt.
std::optional<std::string_view> StreamColumn(ULONG tag) {
  switch (tag) {
    case PR_CE_MIME_TEXT: return "mime";
    case PR_BODY: return "body";
    case PR_BODY_HTML: return "html";
    default: return std::nullopt;
  }
}

bool HoldsItsType(const SPropValue& value) {
  // The tag's type must match the alternative held: a PT_UNICODE tag holding a LONG is refused,
  // and any other type is refused outright.
  switch (PROP_TYPE(value.ulPropTag)) {
    case PT_UNICODE: return std::holds_alternative<std::u16string>(value.value);
    case PT_SYSTIME: return std::holds_alternative<FILETIME>(value.value);
    case PT_LONG: return std::holds_alternative<LONG>(value.value);
    default: return false;
  }
}

// Expects a value that passed HoldsItsType; any other alternative would make std::get throw.
void BindValue(ce::sqlite::Statement& statement, const SPropValue& value) {
  if (const auto* text = std::get_if<std::u16string>(&value.value)) {
    statement.Bind(1, std::u16string_view(*text));
  } else if (const auto* time = std::get_if<FILETIME>(&value.value)) {
    statement.Bind(1, static_cast<int64_t>(*time));
  } else {
    // A LONG goes through uint32_t, so -1 is stored as 4294967295 and reads back as the same bits
    // through ReadHeaderColumns' uint32_t cast.
    statement.Bind(1, int64_t{static_cast<uint32_t>(std::get<LONG>(value.value))});
  }
}

// The first value of the tag that holds text, viewed inside `row`; with none it gives an empty
// view.
std::u16string_view TextIn(const SRow& row, ULONG tag) {
  for (const SPropValue& value : row) {
    if (value.ulPropTag != tag) continue;
    if (const auto* text = std::get_if<std::u16string>(&value.value)) return *text;
  }
  return {};
}

// A row without a numeric PR_RECIPIENT_TYPE counts as a To recipient.
LONG RecipientType(const SRow& row) {
  for (const SPropValue& value : row) {
    if (value.ulPropTag != PR_RECIPIENT_TYPE) continue;
    if (const auto* number = std::get_if<LONG>(&value.value)) return *number;
  }
  return MAPI_TO;
}

}  // namespace

// An empty span is writable.
bool AreWritableProps(std::span<const SPropValue> values) {
  for (const SPropValue& value : values) {
    if (!WritableColumn(value.ulPropTag) || !HoldsItsType(value)) return false;
  }
  return true;
}

bool IsBodyStream(ULONG tag) { return StreamColumn(tag).has_value(); }

bool WriteProps(ce::sqlite::Connection& db, int64_t id, std::span<const SPropValue> values) {
  // There is one UPDATE per value; a value that fails leaves the earlier ones for the enclosing
  // transaction to roll back.
  for (const SPropValue& value : values) {
    // The column comes from the table above, never from the caller.
    auto update =
        db.Prepare("UPDATE messages SET " + std::string(*WritableColumn(value.ulPropTag)) + " = ?1 WHERE id = ?2");
    BindValue(update, value);
    update.Bind(2, id);
    if (update.Step() != SQLITE_DONE) return false;
  }
  return true;
}

bool AddRecipients(ce::sqlite::Connection& db, int64_t id, const SRowSet& recipients) {
  // One prepared statement serves every recipient; StatementUse brackets each row's use of it.
  auto insert = db.Prepare("INSERT INTO recipients VALUES (?1, ?2, ?3, ?4, ?5)");
  for (const SRow& row : recipients) {
    ce::sqlite::StatementUse use(insert);
    insert.Bind(1, id);
    insert.Bind(2, int64_t{RecipientType(row)});
    // A recipient given by address only is shown by its address, as the
    // messaging program shows an unresolved one.
    const std::u16string_view name = TextIn(row, PR_DISPLAY_NAME);
    // A recipient given only as "a@b" is stored with "a@b" as its display name too.
    insert.Bind(3, name.empty() ? TextIn(row, PR_EMAIL_ADDRESS) : name);
    insert.Bind(4, TextIn(row, PR_EMAIL_ADDRESS));
    insert.Bind(5, TextIn(row, PR_ADDRTYPE));
    if (insert.Step() != SQLITE_DONE) return false;
  }
  return true;
}

bool WriteStream(ce::sqlite::Connection& db, int64_t id, ULONG tag, std::span<const uint8_t> bytes) {
  // Expects a tag that passed IsBodyStream.
  auto update = db.Prepare("UPDATE messages SET " + std::string(*StreamColumn(tag)) + " = ?1 WHERE id = ?2");
  update.Bind(1, bytes);
  update.Bind(2, id);
  return update.Step() == SQLITE_DONE;
}

std::optional<int64_t> DeliverMessage(int64_t store, Folder folder, const ArrivingMessage& message) {
  // Checking before WriteMessages means a bad value gives nullopt without touching the database.
  if (!AreWritableProps(message.props)) return std::nullopt;
  for (const auto& [tag, bytes] : message.streams) {
    if (!IsBodyStream(tag)) return std::nullopt;
  }
  int64_t id = 0;
  const bool written = WriteMessages([&](ce::sqlite::Connection& db, std::vector<Change>& changes) {
    // The insert adds no row when no store has that rowid, so sqlite3_changes is then 0 and the
    // write fails.
    auto insert = db.Prepare(
        "INSERT INTO messages(store, folder) SELECT ?1, ?2 WHERE EXISTS"
        " (SELECT 1 FROM message_stores WHERE rowid = ?1)");
    insert.Bind(1, store);
    insert.Bind(2, int64_t{static_cast<int>(folder)});
    if (insert.Step() != SQLITE_DONE || sqlite3_changes(db.get()) != 1) return false;
    // The new message's number, kept for the caller but returned only after the commit succeeds.
    id = sqlite3_last_insert_rowid(db.get());
    if (!WriteProps(db, id, message.props) || !AddRecipients(db, id, message.recipients)) return false;
    for (const auto& [tag, bytes] : message.streams) {
      if (!WriteStream(db, id, tag, bytes)) return false;
    }
    // For a creation the old folder is the same as the new one.
    changes.push_back({fnevObjectCreated, store, id, folder, folder, {}});
    return true;
  });
  if (!written) return std::nullopt;
  return id;
}

bool MoveMessage(int64_t id, Folder folder) {
  return WriteMessages([&](ce::sqlite::Connection& db, std::vector<Change>& changes) {
    // Empty HeaderValues reads only id, store and folder, which is all the move needs for its
    // change entry.
    const auto message = ReadHeader(db, id, HeaderValues());
    if (!message) return false;
    auto move = db.Prepare("UPDATE messages SET folder = ?1 WHERE id = ?2");
    move.Bind(1, int64_t{static_cast<int>(folder)});
    move.Bind(2, id);
    if (move.Step() != SQLITE_DONE) return false;
    // The change carries both folders. A move into the folder it is already in is still logged as
    // a move.
    changes.push_back({fnevObjectMoved, message->store, id, folder, message->folder, {}});
    return true;
  });
}

}  // namespace mapi
