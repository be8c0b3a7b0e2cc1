/*
 * Keeps messages.db on the device root: one connection per thread, opened with the schema applied
 * and an older file upgraded, and reopened when the file at the path is replaced. Header reads
 * select only the columns a HeaderValues set asks for, and ReadHeaderColumns walks them in the
 * order HeaderColumns wrote them. WriteMessages runs a caller's writes in one transaction that
 * also appends their change entries to the log and prunes what every follower has read. Only after
 * the commit does it raise the change signal and pass the changes to DeliverCommitted, in that
 * order.
 */
#include "platform/mapi/messages_db.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <random>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/change_signal.h"
#include "platform/ce/registry/reader_marks.h"
#include "platform/ce/sqlite_store_ready.h"
#include "platform/mapi/change_delivery.h"

namespace mapi {
namespace {

// The rowid of message_stores is the store number that entry identifiers and messages.store hold.
// AUTOINCREMENT keeps message ids and change sequence numbers from being reused after deletions.
// email_accounts matches identifiers without regard to case.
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
CREATE TABLE IF NOT EXISTS email_accounts(
  identifier TEXT NOT NULL PRIMARY KEY COLLATE NOCASE,
  store_entry BLOB NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS email_account_parms(
  store_entry BLOB NOT NULL,
  name TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY(store_entry, name));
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

// NULL gives nullopt, so an absent text is told apart from an empty one.
std::optional<std::u16string> TextColumn(const ce::sqlite::Statement& row, int column) {
  if (row.ColumnIsNull(column)) return std::nullopt;
  return row.ColumnText16(column);
}

std::optional<std::vector<uint8_t>> BlobColumn(const ce::sqlite::Statement& row, int column) {
  if (row.ColumnIsNull(column)) return std::nullopt;
  const auto bytes = row.ColumnBlob(column);
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Each tag takes four bytes, high byte first: 0x12345678 becomes 12 34 56 78. No tags give an
// empty blob.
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
  // An empty log gives newest 0.
  auto last = db.Prepare("SELECT COALESCE(MAX(seq), 0) FROM changes");
  if (last.Step() != SQLITE_ROW) return false;
  const int64_t newest = last.ColumnInt(0);
  auto prune = db.Prepare("DELETE FROM changes WHERE seq <= ?1");
  // The bound never passes newest - 1, so the newest entry survives: with newest 10 and all
  // followers through 7, seq up to 7 goes; with all through 10, only up to 9 goes. An empty log
  // binds -1 and deletes nothing.
  prune.Bind(1, std::min(ce::registry::DeliveredToAll(MessagesFile(), newest), newest - 1));
  return prune.Step() == SQLITE_DONE;
}

}  // namespace

// The path is recomputed on every call, so a changed device root is seen by the next OpenMessages.
std::filesystem::path MessagesFile() { return ce::DeviceRoot() / "messages.db"; }

namespace {

std::shared_ptr<ce::sqlite::Connection> OpenMessagesFile(const std::filesystem::path& file) {
  auto db = std::make_shared<ce::sqlite::Connection>(file);
  // On read-only media the messages are read as they are stored. Each step
  // that fails says why as the thread's last error.
  if (!ce::sqlite::ReadyStore(*db, kSchema)) return nullptr;
  // A device made before stores had a transport of their own gets the column.
  if (!db->Prepare("SELECT transport FROM message_stores LIMIT 0").valid() &&
      db->Execute("ALTER TABLE message_stores ADD COLUMN transport TEXT") != SQLITE_OK) {
    SetLastError(db->LastError(ERROR_GEN_FAILURE));
    return nullptr;
  }
  return db;
}

// The file a connection was opened on, told apart from one made later at the
// same path (a device root removed and made again).
struct FileIdentity {
  // Device and inode together tell one file from another made later at the same path.
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::filesystem::path& file) {
  struct stat status {};
  // A file that cannot be stat'ed, for instance one that is gone, has no identity.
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
  // Per thread, so a connection is never used from two threads.
  thread_local Kept kept;
  const std::filesystem::path file = MessagesFile();
  // The kept connection is reused only for the same path and the same file; a file removed and
  // made again forces a reopen.
  if (kept.db && kept.file == file && IdentityOf(file) == kept.identity) return kept.db;
  // Cleared first, so a failed reopen leaves nothing stale kept and the next call tries again.
  kept = Kept{};
  auto db = OpenMessagesFile(file);
  // Taken after opening, since opening may have created the file.
  const auto identity = IdentityOf(file);
  if (!db || !identity) return nullptr;
  kept = Kept{file, *identity, db};
  return db;
}

int64_t ProcessOrigin() {
  // Computed once per process: the process id in the high 32 bits, XORed with a random value.
  static const int64_t origin = [] {
    std::random_device random;
    return (static_cast<int64_t>(getpid()) << 32) ^ static_cast<int64_t>(random());
  }();
  return origin;
}

namespace {

// The columns of each stored value, in HeaderValue's order.
constexpr const char* kValueColumns[kHeaderValueCount] = {"message_class",
                                                          "sender_name",
                                                          "sender_address",
                                                          "subject",
                                                          "delivery_time",
                                                          "flags",
                                                          "status",
                                                          "length(mime), length(body), length(html)"};

bool Has(HeaderValues values, HeaderValue value) { return values[static_cast<size_t>(value)]; }

// id, store and folder always come first: Subject and Flags give "id, store, folder, subject,
// flags".
std::string HeaderColumns(HeaderValues values) {
  std::string columns = "id, store, folder";
  for (size_t i = 0; i < kHeaderValueCount; ++i) {
    if (!values[i]) continue;
    columns += ", ";
    columns += kValueColumns[i];
  }
  return columns;
}

std::optional<uint32_t> LengthColumn(const ce::sqlite::Statement& row, int column) {
  // NULL means no such stream, told apart from a stream of length 0.
  if (row.ColumnIsNull(column)) return std::nullopt;
  return static_cast<uint32_t>(row.ColumnInt(column));
}

// Reads the columns HeaderColumns(values) names from the first on; answers
// the column after them.
int ReadHeaderColumns(const ce::sqlite::Statement& row, HeaderValues values, StoredMessage& message) {
  message.id = row.ColumnInt(0);
  message.store = row.ColumnInt(1);
  message.folder = static_cast<Folder>(row.ColumnInt(2));
  int column = 3;
  if (Has(values, HeaderValue::Class)) message.messageClass = TextColumn(row, column++);
  if (Has(values, HeaderValue::SenderName)) message.senderName = TextColumn(row, column++);
  if (Has(values, HeaderValue::SenderAddress)) message.senderAddress = TextColumn(row, column++);
  if (Has(values, HeaderValue::Subject)) message.subject = TextColumn(row, column++);
  if (Has(values, HeaderValue::DeliveryTime)) {
    // A NULL delivery time leaves it unset, but its column is still stepped over.
    if (!row.ColumnIsNull(column)) message.deliveryTime = static_cast<FILETIME>(row.ColumnInt(column));
    ++column;
  }
  if (Has(values, HeaderValue::Flags)) message.flags = static_cast<uint32_t>(row.ColumnInt(column++));
  if (Has(values, HeaderValue::Status)) message.status = static_cast<uint32_t>(row.ColumnInt(column++));
  if (Has(values, HeaderValue::StreamLengths)) {
    message.mimeLength = LengthColumn(row, column++);
    message.bodyLength = LengthColumn(row, column++);
    message.htmlLength = LengthColumn(row, column++);
  }
  return column;
}

}  // namespace

std::optional<StoredMessage> ReadMessage(ce::sqlite::Connection& db, int64_t id) {
  // The body streams follow the whole header; the index ReadHeaderColumns returns says where they
  // start.
  auto& row = db.Cached("SELECT " + HeaderColumns(kWholeHeader) + ", mime, body, html FROM messages WHERE id = ?1");
  ce::sqlite::StatementUse use(row);
  row.Bind(1, id);
  // A missing message and a failed step both give nullopt.
  if (row.Step() != SQLITE_ROW) return std::nullopt;
  StoredMessage message;
  const int streams = ReadHeaderColumns(row, kWholeHeader, message);
  message.mime = BlobColumn(row, streams);
  message.body = BlobColumn(row, streams + 1);
  message.html = BlobColumn(row, streams + 2);
  return message;
}

std::optional<StoredMessage> ReadHeader(ce::sqlite::Connection& db, int64_t id, HeaderValues values) {
  auto& row = db.Cached("SELECT " + HeaderColumns(values) + " FROM messages WHERE id = ?1");
  ce::sqlite::StatementUse use(row);
  row.Bind(1, id);
  if (row.Step() != SQLITE_ROW) return std::nullopt;
  StoredMessage message;
  ReadHeaderColumns(row, values, message);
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

void ForEachFolderHeader(ce::sqlite::Connection& db, int64_t store, Folder folder, HeaderValues values,
                         std::string_view orderBy, bool descending, const std::function<void(StoredMessage&&)>& visit) {
  // `orderBy` is one of the store's own column names, never outside text.
  std::string sql = "SELECT " + HeaderColumns(values) + " FROM messages WHERE store = ?1 AND folder = ?2 ORDER BY ";
  if (!orderBy.empty()) {
    sql += orderBy;
    // id breaks ties in the same direction, so the order is total: "subject" descending gives
    // "ORDER BY subject DESC, id DESC", and no column gives "ORDER BY id DESC".
    sql += descending ? " DESC, " : " ASC, ";
  }
  sql += descending ? "id DESC" : "id ASC";
  // Prepared fresh rather than cached, since the SQL varies with the columns and the order.
  auto rows = db.Prepare(sql);
  rows.Bind(1, store);
  rows.Bind(2, int64_t{static_cast<int>(folder)});
  // A failing step ends the visits silently, like the end of the rows.
  while (rows.Step() == SQLITE_ROW) {
    StoredMessage message;
    ReadHeaderColumns(rows, values, message);
    visit(std::move(message));
  }
}

// `write` runs inside the transaction and appends the changes to log; returning false rolls
// everything back, with the reason set as the last error.
bool WriteMessages(const std::function<bool(ce::sqlite::Connection&, std::vector<Change>&)>& write) {
  auto db = OpenMessages();
  if (!db) return false;
  std::vector<Change> changes;
  {
    ce::sqlite::WriteTransaction transaction(*db);
    // Said before the transaction rolls back, which clears the reason.
    const auto failed = [&db] {
      SetLastError(db->LastError(ERROR_CANTWRITE));
      return false;
    };
    if (!transaction.began() || !write(*db, changes)) return failed();
    auto log = db->Prepare(
        "INSERT INTO changes(origin, batch, event, store, message, folder, old_folder, tags)"
        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    // Process-wide and atomic, so two threads never log the same batch; it advances on each write
    // that gets this far, even one with no changes.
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
      if (log.Step() != SQLITE_DONE) return failed();
    }
    // Pruning runs in the same transaction, so it commits or rolls back together with the writes.
    if (!PruneDelivered(*db) || !transaction.Commit()) return failed();
  }
  // The signal and the delivery come only after the commit and only when something changed, so a
  // failed write or a write without changes is never announced.
  if (!changes.empty()) {
    ce::registry::ChangeSignal(MessagesFile()).Raise();
    DeliverCommitted(changes);
  }
  return true;
}

}  // namespace mapi
