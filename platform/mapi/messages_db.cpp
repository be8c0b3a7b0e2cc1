#include "platform/mapi/messages_db.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>

#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/change_signal.h"
#include "platform/ce/registry/reader_marks.h"
#include "platform/mapi/change_delivery.h"

namespace mapi {
namespace {

constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS message_stores(
  display_name TEXT NOT NULL UNIQUE,
  entry_id BLOB NOT NULL UNIQUE,
  address TEXT NOT NULL DEFAULT '',
  transport TEXT);
CREATE TABLE IF NOT EXISTS messages(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  store INTEGER NOT NULL,
  folder INTEGER NOT NULL,
  message_class TEXT, sender_name TEXT, sender_address TEXT, subject TEXT,
  delivery_time INTEGER,
  flags INTEGER NOT NULL DEFAULT 0,
  status INTEGER NOT NULL DEFAULT 0,
  mime BLOB, body BLOB, html BLOB);
CREATE INDEX IF NOT EXISTS messages_by_time ON messages(store, folder, delivery_time);
CREATE TABLE IF NOT EXISTS recipients(
  message INTEGER NOT NULL,
  type INTEGER NOT NULL,
  display_name TEXT NOT NULL,
  address TEXT NOT NULL,
  address_type TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS changes(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  origin INTEGER NOT NULL,
  batch INTEGER NOT NULL,
  event INTEGER NOT NULL,
  store INTEGER NOT NULL,
  message INTEGER NOT NULL,
  folder INTEGER NOT NULL,
  old_folder INTEGER NOT NULL,
  tags BLOB);
)sql";

std::optional<std::u16string> TextColumn(const ce::sqlite::Statement& row, int column) {
  if (row.ColumnIsNull(column)) return std::nullopt;
  return row.ColumnText16(column);
}

std::optional<std::vector<uint8_t>> BlobColumn(const ce::sqlite::Statement& row, int column) {
  if (row.ColumnIsNull(column)) return std::nullopt;
  const auto bytes = row.ColumnBlob(column);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::vector<uint8_t> TagBytes(const std::vector<ULONG>& tags) {
  std::vector<uint8_t> bytes;
  for (const ULONG tag : tags) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(tag >> shift));
  }
  return bytes;
}

// The log is kept only as long as a live follower still has to read it, and
// its newest change always, as the registry's and the contact store's logs
// keep theirs: where the log ends is where a new follower starts.
bool PruneDelivered(ce::sqlite::Connection& db) {
  auto last = db.Prepare("SELECT COALESCE(MAX(seq), 0) FROM changes");
  if (last.Step() != SQLITE_ROW) return false;
  const int64_t newest = last.ColumnInt(0);
  auto prune = db.Prepare("DELETE FROM changes WHERE seq <= ?1");
  prune.Bind(1, std::min(ce::registry::DeliveredToAll(MessagesFile(), newest), newest - 1));
  return prune.Step() == SQLITE_DONE;
}

}  // namespace

std::filesystem::path MessagesFile() { return ce::DeviceRoot() / "messages.db"; }

namespace {

std::shared_ptr<ce::sqlite::Connection> OpenMessagesFile(const std::filesystem::path& file) {
  auto db = std::make_shared<ce::sqlite::Connection>(file);
  if (!db->ok()) return nullptr;
  // WAL: readers of every process go on while one writes.
  ce::sqlite::Statement wal = db->Prepare("PRAGMA journal_mode=WAL");
  if (wal.Step() != SQLITE_ROW || wal.ColumnUtf8(0) != "wal") return nullptr;
  if (db->Execute(kSchema) != SQLITE_OK) return nullptr;
  // A device made before stores had a transport of their own gets the column.
  if (!db->Prepare("SELECT transport FROM message_stores LIMIT 0").valid() &&
      db->Execute("ALTER TABLE message_stores ADD COLUMN transport TEXT") != SQLITE_OK) {
    return nullptr;
  }
  return db;
}

// The file a connection was opened on, told apart from one made later at the
// same path (a device root removed and made again).
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file) {
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{status.st_dev, status.st_ino};
}

}  // namespace

std::shared_ptr<ce::sqlite::Connection> OpenMessages() {
  // One connection a thread: a connection is never shared between threads,
  // and opening one (schema check included) costs more than most reads.
  // Every read is a transaction of its own, so a kept connection still sees
  // what other processes commit.
  struct Kept {
    std::filesystem::path file;
    FileIdentity identity;
    std::shared_ptr<ce::sqlite::Connection> db;
  };
  thread_local Kept kept;
  const std::filesystem::path file = MessagesFile();
  if (kept.db && kept.file == file && IdentityOf(file) == kept.identity) return kept.db;
  kept = Kept{};
  auto db = OpenMessagesFile(file);
  const auto identity = IdentityOf(file);
  if (!db || !identity) return nullptr;
  kept = Kept{file, *identity, db};
  return db;
}

int64_t ProcessOrigin() {
  static const int64_t origin = [] {
    std::random_device random;
    return (static_cast<int64_t>(getpid()) << 32) ^ static_cast<int64_t>(random());
  }();
  return origin;
}

namespace {

// The columns every read of a message takes, in HeaderOf's order.
constexpr char kHeaderColumns[] =
    "id, store, folder, message_class, sender_name, sender_address, subject, delivery_time, flags, status,"
    " length(mime), length(body), length(html)";
constexpr int kHeaderColumnCount = 13;

std::optional<uint32_t> LengthColumn(const ce::sqlite::Statement& row, int column) {
  if (row.ColumnIsNull(column)) return std::nullopt;
  return static_cast<uint32_t>(row.ColumnInt(column));
}

StoredMessage HeaderOf(const ce::sqlite::Statement& row) {
  StoredMessage message;
  message.id = row.ColumnInt(0);
  message.store = row.ColumnInt(1);
  message.folder = static_cast<Folder>(row.ColumnInt(2));
  message.messageClass = TextColumn(row, 3);
  message.senderName = TextColumn(row, 4);
  message.senderAddress = TextColumn(row, 5);
  message.subject = TextColumn(row, 6);
  if (!row.ColumnIsNull(7)) message.deliveryTime = static_cast<FILETIME>(row.ColumnInt(7));
  message.flags = static_cast<uint32_t>(row.ColumnInt(8));
  message.status = static_cast<uint32_t>(row.ColumnInt(9));
  message.mimeLength = LengthColumn(row, 10);
  message.bodyLength = LengthColumn(row, 11);
  message.htmlLength = LengthColumn(row, 12);
  return message;
}

}  // namespace

std::optional<StoredMessage> ReadMessage(ce::sqlite::Connection& db, int64_t id) {
  auto& row = db.Cached(std::string("SELECT ") + kHeaderColumns + ", mime, body, html FROM messages WHERE id = ?1");
  ce::sqlite::StatementUse use(row);
  row.Bind(1, id);
  if (row.Step() != SQLITE_ROW) return std::nullopt;
  StoredMessage message = HeaderOf(row);
  message.mime = BlobColumn(row, kHeaderColumnCount);
  message.body = BlobColumn(row, kHeaderColumnCount + 1);
  message.html = BlobColumn(row, kHeaderColumnCount + 2);
  return message;
}

std::vector<StoredRecipient> ReadRecipients(ce::sqlite::Connection& db, int64_t id) {
  auto& rows =
      db.Cached("SELECT type, display_name, address, address_type FROM recipients WHERE message = ?1 ORDER BY rowid");
  ce::sqlite::StatementUse use(rows);
  rows.Bind(1, id);
  std::vector<StoredRecipient> recipients;
  while (rows.Step() == SQLITE_ROW) {
    recipients.push_back(
        {static_cast<ULONG>(rows.ColumnInt(0)), rows.ColumnText16(1), rows.ColumnText16(2), rows.ColumnText16(3)});
  }
  return recipients;
}

void ForEachFolderHeader(ce::sqlite::Connection& db, int64_t store, Folder folder, std::string_view orderBy,
                         bool descending, const std::function<void(StoredMessage&&)>& visit) {
  // `orderBy` is one of the store's own column names, never outside text.
  std::string sql =
      std::string("SELECT ") + kHeaderColumns + " FROM messages WHERE store = ?1 AND folder = ?2 ORDER BY ";
  if (!orderBy.empty()) {
    sql += orderBy;
    sql += descending ? " DESC, " : " ASC, ";
  }
  sql += descending ? "id DESC" : "id ASC";
  auto rows = db.Prepare(sql);
  rows.Bind(1, store);
  rows.Bind(2, int64_t{static_cast<int>(folder)});
  while (rows.Step() == SQLITE_ROW) visit(HeaderOf(rows));
}

bool WriteMessages(const std::function<bool(ce::sqlite::Connection&, std::vector<Change>&)>& write) {
  auto db = OpenMessages();
  if (!db) return false;
  std::vector<Change> changes;
  {
    ce::sqlite::WriteTransaction transaction(*db);
    if (!transaction.began() || !write(*db, changes)) return false;
    auto log = db->Prepare(
        "INSERT INTO changes(origin, batch, event, store, message, folder, old_folder, tags)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    static std::atomic<int64_t> batches{0};
    const int64_t batch = ++batches;
    for (const Change& change : changes) {
      ce::sqlite::StatementUse use(log);
      log.Bind(1, ProcessOrigin());
      // One commit's entries reach each sink in one call.
      log.Bind(2, batch);
      log.Bind(3, int64_t{change.event});
      log.Bind(4, change.store);
      log.Bind(5, change.message);
      log.Bind(6, int64_t{static_cast<int>(change.folder)});
      log.Bind(7, int64_t{static_cast<int>(change.oldFolder)});
      const auto tags = TagBytes(change.tags);
      log.Bind(8, std::span<const uint8_t>(tags));
      if (log.Step() != SQLITE_DONE) return false;
    }
    if (!PruneDelivered(*db) || !transaction.Commit()) return false;
  }
  if (!changes.empty()) {
    ce::registry::ChangeSignal(MessagesFile()).Raise();
    DeliverCommitted(changes);
  }
  return true;
}

}  // namespace mapi
