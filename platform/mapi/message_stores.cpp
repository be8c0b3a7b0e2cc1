/*
 * Adds, removes and lists rows of message_stores in messages.db, each through the calling thread's
 * connection from OpenMessages. A removal deletes the store's rows inside a write transaction and,
 * only once that commits, forgets the account's secret in credentials.db. Any kFailed or nullopt
 * leaves the database's reason as the thread's last error.
 */
#include "platform/mapi/message_stores.h"

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/mapi/mail_credentials.h"
#include "platform/mapi/messages_db.h"
#include "platform/mapi/store_rows.h"

namespace mapi {

StoreChange AddMessageStore(const std::u16string& displayName, const std::u16string& address,
                            const std::u16string& transport) {
  auto db = OpenMessages();
  if (!db) return StoreChange::kFailed;
  // OR IGNORE turns a duplicate display name into no change rather than an error. The entry
  // identifier is 16 random bytes, and NULLIF stores an empty transport as NULL so that
  // ReadMessageStores applies its default.
  auto insert = db->Prepare(
      "INSERT OR IGNORE INTO message_stores(display_name, entry_id, address, transport)"
      " VALUES (?1, randomblob(16), ?2, NULLIF(?3, ''))");
  // The binds are skipped when preparing failed; that case is reported together with a failed step
  // below.
  if (insert.valid()) {
    insert.Bind(1, std::u16string_view(displayName));
    insert.Bind(2, std::u16string_view(address));
    insert.Bind(3, std::u16string_view(transport));
  }
  if (!insert.valid() || insert.Step() != SQLITE_DONE) {
    SetLastError(db->LastError(ERROR_CANTWRITE));
    return StoreChange::kFailed;
  }
  // One changed row means it was added; none means the display name was already taken.
  return sqlite3_changes(db->get()) == 1 ? StoreChange::kDone : StoreChange::kAlreadyThere;
}

StoreChange RemoveMessageStore(const std::u16string& displayName) {
  auto db = OpenMessages();
  if (!db) return StoreChange::kFailed;
  ce::sqlite::WriteTransaction transaction(*db);
  // Said before the transaction rolls back, which clears the reason.
  const auto failed = [&db] {
    SetLastError(db->LastError(ERROR_CANTWRITE));
    return StoreChange::kFailed;
  };
  // A missing database and a transaction that cannot begin both end as kFailed.
  if (!transaction.began()) return failed();
  std::vector<uint8_t> entryId;
  // DeleteStoreRows fills entryId with the store's identifier; any result but kDone returns before
  // the commit, so nothing is removed.
  const StoreChange removed = DeleteStoreRows(*db, displayName, entryId);
  if (removed != StoreChange::kDone) return removed;
  if (!transaction.Commit()) return failed();
  // The account's secret goes with its store, whoever removes the store.
  return ForgetSecret(entryId) ? StoreChange::kDone : StoreChange::kFailed;
}

std::optional<std::vector<MessageStoreRow>> ReadMessageStores() {
  auto db = OpenMessages();
  if (!db) return std::nullopt;
  auto select =
      db->Prepare("SELECT display_name, entry_id, address, rowid, transport FROM message_stores ORDER BY rowid");
  if (!select.valid()) {
    SetLastError(db->LastError(ERROR_GEN_FAILURE));
    return std::nullopt;
  }
  std::vector<MessageStoreRow> rows;
  int step = SQLITE_ROW;
  while ((step = select.Step()) == SQLITE_ROW) {
    const auto id = select.ColumnBlob(1);
    MessageStoreRow row{select.ColumnText16(0),
                        std::vector<uint8_t>(id.begin(), id.end()),
                        select.ColumnText16(2),
                        {},
                        select.ColumnInt(3)};
    if (!select.ColumnIsNull(4)) {
      row.transport = select.ColumnText16(4);
    } else {
      // A NULL transport falls back by exact display name: "SMS" gives "SMS", while "sms" or any
      // other name gives "ActiveSync".
      row.transport = row.displayName == u"SMS" ? u"SMS" : u"ActiveSync";
    }
    rows.push_back(std::move(row));
  }
  // A step that fails partway gives nullopt rather than the rows read so far.
  if (step != SQLITE_DONE) {
    SetLastError(db->LastError(ERROR_GEN_FAILURE));
    return std::nullopt;
  }
  return rows;
}

}  // namespace mapi
