#include "platform/mapi/message_stores.h"

#include <memory>

#include "platform/ce/files/device_root.h"
#include "platform/ce/sqlite_connection.h"

namespace mapi {
namespace {

constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS message_stores ("
    " display_name TEXT NOT NULL UNIQUE,"
    " entry_id BLOB NOT NULL UNIQUE)";

// Opened for each use, on the device root in force then.
std::unique_ptr<ce::sqlite::Connection> OpenStores() {
  auto db = std::make_unique<ce::sqlite::Connection>(ce::DeviceRoot() / "messages.db");
  if (!db->ok() || db->Execute(kSchema) != SQLITE_OK) return nullptr;
  return db;
}

}  // namespace

StoreChange AddMessageStore(const std::u16string& displayName) {
  auto db = OpenStores();
  if (!db) return StoreChange::kFailed;
  auto insert = db->Prepare("INSERT OR IGNORE INTO message_stores VALUES (?, randomblob(16))");
  if (!insert.valid()) return StoreChange::kFailed;
  insert.Bind(1, std::u16string_view(displayName));
  if (insert.Step() != SQLITE_DONE) return StoreChange::kFailed;
  return sqlite3_changes(db->get()) == 1 ? StoreChange::kDone : StoreChange::kAlreadyThere;
}

StoreChange RemoveMessageStore(const std::u16string& displayName) {
  auto db = OpenStores();
  if (!db) return StoreChange::kFailed;
  auto remove = db->Prepare("DELETE FROM message_stores WHERE display_name = ?");
  if (!remove.valid()) return StoreChange::kFailed;
  remove.Bind(1, std::u16string_view(displayName));
  if (remove.Step() != SQLITE_DONE) return StoreChange::kFailed;
  return sqlite3_changes(db->get()) == 1 ? StoreChange::kDone : StoreChange::kNotThere;
}

std::optional<std::vector<MessageStoreRow>> ReadMessageStores() {
  auto db = OpenStores();
  if (!db) return std::nullopt;
  auto select = db->Prepare("SELECT display_name, entry_id FROM message_stores ORDER BY rowid");
  if (!select.valid()) return std::nullopt;
  std::vector<MessageStoreRow> rows;
  int step = SQLITE_ROW;
  while ((step = select.Step()) == SQLITE_ROW) {
    const auto id = select.ColumnBlob(1);
    rows.push_back({select.ColumnText16(0), std::vector<uint8_t>(id.begin(), id.end())});
  }
  if (step != SQLITE_DONE) return std::nullopt;
  return rows;
}

}  // namespace mapi
