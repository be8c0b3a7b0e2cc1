/*
 * Removes one message store, found by its display name, together with the rows that hang off it,
 * and hands the store's entry identifier back to the caller. A single lookup reads the rowid and
 * the entry identifier. Five deletes then run in turn, each prepared and stepped on its own, and
 * the first one that fails stops the run.
 */
#include "platform/mapi/store_rows.h"

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"

namespace mapi {

StoreChange DeleteStoreRows(ce::sqlite::Connection& db, const std::u16string& displayName,
                            std::vector<uint8_t>& entryId) {
  auto find = db.Prepare("SELECT rowid, entry_id FROM message_stores WHERE display_name = ?1");
  find.Bind(1, std::u16string_view(displayName));
  // Said while the failed statement still holds it: finishing another
  // statement clears the connection's error.
  const auto failed = [&db] {
    SetLastError(db.LastError(ERROR_CANTWRITE));
    return StoreChange::kFailed;
  };
  const int found = find.Step();
  if (found == SQLITE_DONE) return StoreChange::kNotThere;
  if (found != SQLITE_ROW) return failed();
  const int64_t store = find.ColumnInt(0);
  const auto entry = find.ColumnBlob(1);
  entryId.assign(entry.begin(), entry.end());
  // Recipients go before messages because their subquery finds them through the message rows. The
  // store row goes last. ?1 is the store's rowid and ?2 is its entry identifier.
  constexpr const char* kDeletes[] = {
      "DELETE FROM recipients WHERE message IN (SELECT id FROM messages WHERE store = ?1)",
      "DELETE FROM messages WHERE store = ?1",
      "DELETE FROM email_account_parms WHERE store_entry = ?2",
      "DELETE FROM email_accounts WHERE store_entry = ?2",
      "DELETE FROM message_stores WHERE rowid = ?1",
  };
  for (const char* sql : kDeletes) {
    auto remove = db.Prepare(sql);
    remove.Bind(1, store);
    remove.Bind(2, std::span<const uint8_t>(entryId));
    if (remove.Step() != SQLITE_DONE) return failed();
  }
  return StoreChange::kDone;
}

}  // namespace mapi
