#include "platform/mms/mms_store.h"

#include <memory>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/sqlite_connection.h"
#include "platform/ce/sqlite_store_ready.h"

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

// Null when the database cannot be used, with why as the thread's last
// error. The shell reads while velora-device writes; on read-only media, or
// read without writing, the messages are read as they are stored.
std::unique_ptr<ce::sqlite::Connection> Open(ce::sqlite::Connection::Access access) {
  auto db = std::make_unique<ce::sqlite::Connection>(MmsFile(), access);
  return ce::sqlite::ReadyStore(*db, kSchema) ? std::move(db) : nullptr;
}

std::unique_ptr<ce::sqlite::Connection> OpenToWrite() { return Open(ce::sqlite::Connection::Access::kReadWrite); }

// A full disk keeps SQLite from sizing the log's index, which even a read
// needs: what is stored is then read without it.
std::unique_ptr<ce::sqlite::Connection> OpenToRead() {
  auto db = OpenToWrite();
  const DWORD error = GetLastError();
  if (db || error != static_cast<DWORD>(ERROR_DISK_FULL)) return db;
  db = Open(ce::sqlite::Connection::Access::kReadOnly);
  // What kept the database from being opened as it should is the reason.
  if (!db) SetLastError(error);
  return db;
}

}  // namespace

std::filesystem::path MmsFile() { return ce::DeviceRoot() / "mms.db"; }

bool AddMms(const StoredMms& message) {
  auto db = OpenToWrite();
  if (!db) return false;
  auto insert = db->Prepare(
      "INSERT INTO mms(key, sender_address, content, sender_name, receive_time, type) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  insert.Bind(1, std::u16string_view(message.key));
  insert.Bind(2, std::u16string_view(message.senderAddress));
  insert.Bind(3, std::u16string_view(message.content));
  insert.Bind(4, std::u16string_view(message.senderName));
  insert.Bind(5, static_cast<int64_t>(message.receiveTime));
  insert.Bind(6, int64_t{message.type});
  if (insert.Step() == SQLITE_DONE) return true;
  SetLastError(db->LastError(ERROR_CANTWRITE));
  return false;
}

std::optional<std::vector<StoredMms>> ReadAllMms() {
  auto db = OpenToRead();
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
  if (step != SQLITE_DONE) {
    SetLastError(db->LastError(ERROR_GEN_FAILURE));
    return std::nullopt;
  }
  return messages;
}

std::optional<int> DeleteMms(std::u16string_view key) {
  auto db = OpenToWrite();
  if (!db) return std::nullopt;
  auto remove = db->Prepare("DELETE FROM mms WHERE key = ?1");
  remove.Bind(1, key);
  if (remove.Step() != SQLITE_DONE) {
    SetLastError(db->LastError(ERROR_CANTWRITE));
    return std::nullopt;
  }
  const int removed = sqlite3_changes(db->get());
  if (removed > 0) RegistrySetDWORD(HKEY_LOCAL_MACHINE, kClientKey, kDeletionFlag, 1);
  return removed;
}

}  // namespace mms
