#include "platform/mms/mms_store.h"

#include <memory>

#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/sqlite_connection.h"

namespace mms {
namespace {

constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS mms(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  key TEXT NOT NULL,
  sender_address TEXT NOT NULL,
  content TEXT NOT NULL,
  sender_name TEXT NOT NULL,
  receive_time INTEGER NOT NULL,
  type INTEGER NOT NULL);
)sql";

std::unique_ptr<ce::sqlite::Connection> Open() {
  auto db = std::make_unique<ce::sqlite::Connection>(MmsFile());
  if (!db->ok()) return nullptr;
  // WAL: the shell reads while velora-device writes. On read-only media the
  // messages are read as they are stored, and the schema, made only where
  // missing, is checked without a write.
  if (!db->onReadOnlyMedia()) {
    ce::sqlite::Statement wal = db->Prepare("PRAGMA journal_mode=WAL");
    if (wal.Step() != SQLITE_ROW || wal.ColumnUtf8(0) != "wal") return nullptr;
  }
  if (db->Execute(kSchema) != SQLITE_OK) return nullptr;
  return db;
}

}  // namespace

std::filesystem::path MmsFile() { return ce::DeviceRoot() / "mms.db"; }

bool AddMms(const StoredMms& message) {
  auto db = Open();
  if (!db) return false;
  auto insert = db->Prepare(
      "INSERT INTO mms(key, sender_address, content, sender_name, receive_time, type) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  insert.Bind(1, std::u16string_view(message.key));
  insert.Bind(2, std::u16string_view(message.senderAddress));
  insert.Bind(3, std::u16string_view(message.content));
  insert.Bind(4, std::u16string_view(message.senderName));
  insert.Bind(5, static_cast<int64_t>(message.receiveTime));
  insert.Bind(6, int64_t{message.type});
  return insert.Step() == SQLITE_DONE;
}

std::optional<std::vector<StoredMms>> ReadAllMms() {
  auto db = Open();
  if (!db) return std::nullopt;
  auto select = db->Prepare(
      "SELECT key, sender_address, content, sender_name, receive_time, type FROM mms"
      " ORDER BY receive_time DESC, id DESC");
  std::vector<StoredMms> messages;
  int step = SQLITE_ROW;
  while ((step = select.Step()) == SQLITE_ROW) {
    messages.push_back(StoredMms{select.ColumnText16(0),
                                 select.ColumnText16(1),
                                 select.ColumnText16(2),
                                 select.ColumnText16(3),
                                 static_cast<FILETIME>(select.ColumnInt(4)),
                                 static_cast<int32_t>(select.ColumnInt(5))});
  }
  if (step != SQLITE_DONE) return std::nullopt;
  return messages;
}

std::optional<int> DeleteMms(std::u16string_view key) {
  auto db = Open();
  if (!db) return std::nullopt;
  auto remove = db->Prepare("DELETE FROM mms WHERE key = ?1");
  remove.Bind(1, key);
  if (remove.Step() != SQLITE_DONE) return std::nullopt;
  const int removed = sqlite3_changes(db->get());
  if (removed > 0) RegistrySetDWORD(HKEY_LOCAL_MACHINE, kClientKey, kDeletionFlag, 1);
  return removed;
}

}  // namespace mms
