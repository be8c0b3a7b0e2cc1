/*
 * Keeps every contact in one SQLite file per device root and serializes access through the store's
 * mutex, because the connection and its prepared statements are shared. The constructor opens the
 * file, registers the store functions, switches to WAL, writes the schema and prepares each
 * statement once. A failure at any of these steps leaves ok() false with the reason in
 * openError(). Each write runs in one transaction that ends the same way: it logs the change with
 * this process's origin, prunes log rows every follower has delivered, commits and raises the
 * change signal. The helpers defined here assert the mutex is held.
 */
#include "platform/pim/pim_store.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <limits>
#include <random>

#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/reader_marks.h"
#include "platform/ce/sqlite_errors.h"
#include "platform/pim/store_functions.h"

namespace pim {
namespace {

// Identifiers come from AUTOINCREMENT, so one is never handed out twice and
// an old identifier never finds a newer item. Made on first use: before main
// an allocation that fails ends the program with an abort, saying nothing.
const std::string& Schema() {
  // The phone-number index is partial, with its id list spliced in from kPhoneNumberIds. It and
  // props_by_value need number_key and the CASELESS collation registered before this runs. The
  // chooser's CHECK allows only slot 1, so at most one choice is queued.
  static const std::string schema = std::string(R"sql(
CREATE TABLE IF NOT EXISTS items(
  oid INTEGER PRIMARY KEY AUTOINCREMENT,
  folder INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS props(
  oid INTEGER NOT NULL,
  id INTEGER NOT NULL,
  value,
  PRIMARY KEY(oid, id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS names(
  name TEXT PRIMARY KEY COLLATE NOCASE,
  id INTEGER NOT NULL UNIQUE) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS items_by_folder ON items(folder);
CREATE INDEX IF NOT EXISTS props_by_value ON props(id, value COLLATE CASELESS);
CREATE INDEX IF NOT EXISTS numbers_by_key ON props(number_key(value)) WHERE id IN )sql") +
                            kPhoneNumberIds + R"sql(;
CREATE TABLE IF NOT EXISTS chooser(
  slot INTEGER PRIMARY KEY CHECK (slot = 1),
  oid INTEGER NOT NULL,
  id INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS changes(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  oid INTEGER NOT NULL,
  folder INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  origin INTEGER NOT NULL);
)sql";
  return schema;
}

// Named properties take numbers from here up, clear of the phone's own.
constexpr int64_t kFirstNamedNumber = 0x8000;
// A named id keeps its number in the upper 16 bits and the value type in the lower 16, so 0x8000
// to 0xFFFF leaves room for 32768 names.
constexpr int64_t kLastNamedNumber = 0xFFFF;

// The store of the root in force and the root's generation it was opened for.
ce::Mutex g_currentMutex;
// A new store is made whenever the root's generation moves on, so a call after a root change never
// uses the old file.
std::shared_ptr<PimStore> g_current GUARDED_BY(g_currentMutex);
uint64_t g_currentGeneration GUARDED_BY(g_currentMutex) = 0;

// The pid fills the upper 32 bits and the random value changes only the lower 32, so stores of
// different processes never share an origin.
int64_t NewOrigin() {
  std::random_device random;
  return (static_cast<int64_t>(getpid()) << 32) ^ static_cast<int64_t>(random());
}

// Values round-trip with ColumnValue: a FILETIME is stored as its 64 bits taken as an integer, and
// a bool as 0 or 1. A stream property binds its pending bytes as a blob, whatever its value holds.
void BindValue(ce::sqlite::Statement& statement, int index, CEPROPID id, const PendingValue& value) {
  if (TypeOf(id) == CEVT_PIM_STREAM) {
    statement.Bind(index, std::span<const uint8_t>(value.bytes));
  } else if (const auto* text = std::get_if<std::u16string>(&value.value)) {
    statement.Bind(index, std::u16string_view(*text));
  } else if (const auto* time = std::get_if<FILETIME>(&value.value)) {
    statement.Bind(index, std::bit_cast<int64_t>(*time));
  } else if (const auto* number = std::get_if<uint32_t>(&value.value)) {
    statement.Bind(index, int64_t{*number});
  } else if (const auto* flag = std::get_if<bool>(&value.value)) {
    statement.Bind(index, int64_t{*flag ? 1 : 0});
  } else if (const auto* signedNumber = std::get_if<int32_t>(&value.value)) {
    statement.Bind(index, int64_t{*signedNumber});
  }
}

// readItem_ gives a stream column as NULL, which falls to the default here. Its value is then
// empty while ReadProps still flags it as found.
PropertyData ColumnValue(const ce::sqlite::Statement& statement, int column, CEPROPID id) {
  switch (TypeOf(id)) {
    case CEVT_LPWSTR: return statement.ColumnText16(column);
    case CEVT_FILETIME: return std::bit_cast<FILETIME>(statement.ColumnInt(column));
    case CEVT_UI4: return static_cast<uint32_t>(statement.ColumnInt(column));
    case CEVT_BOOL: return statement.ColumnInt(column) != 0;
    case CEVT_PIM_AUTO_I4: return static_cast<int32_t>(statement.ColumnInt(column));
    default: return std::monostate{};
  }
}

}  // namespace

std::shared_ptr<PimStore> PimStore::Current() {
  const uint64_t generation = ce::DeviceRootGeneration();
  ce::MutexLock lock(g_currentMutex);
  // A store that failed to open is also replaced on the next call, so later calls retry the open
  // instead of keeping the failure.
  if (!g_current || g_currentGeneration != generation || !g_current->ok()) {
    g_current = std::make_shared<PimStore>(ce::DeviceRoot());
    g_currentGeneration = generation;
  }
  if (g_current->ok()) return g_current;
  SetLastError(g_current->openError());
  return nullptr;
}

PimStore::PimStore(const std::filesystem::path& deviceRoot)
    : file_(deviceRoot / "pim.db"), origin_(NewOrigin()), db_(file_), signal_(file_) {
  ce::MutexLock lock(mutex_);
  if (!db_.ok()) {
    openError_ = db_.openError();
    return;
  }
  // Texts are kept as the program holds them, so that the caseless order
  // compares them without converting (a database made before keeps UTF-8).
  db_.Execute("PRAGMA encoding = 'UTF-16'");
  // The functions and collation must exist on this connection before the schema runs, because the
  // indexes built on them are used by every later write and read.
  if (!RegisterStoreFunctions(db_.get())) {
    openError_ = db_.LastError(ERROR_GEN_FAILURE);
    return;
  }
  // WAL: readers of every process go on while one writes. A store on
  // read-only media is read as it is stored.
  if (!db_.onReadOnlyMedia()) {
    // The pragma's statement ends before the schema's write, which could
    // not commit while it is still stepping.
    {
      ce::sqlite::Statement wal = db_.Prepare("PRAGMA journal_mode=WAL");
      if (wal.Step() != SQLITE_ROW || wal.ColumnUtf8(0) != "wal") {
        openError_ = db_.LastError(ERROR_GEN_FAILURE);
        return;
      }
    }
    ce::sqlite::WriteTransaction transaction(db_);
    if (!transaction.began() || db_.Execute(Schema().c_str()) != SQLITE_OK || !transaction.Commit()) {
      openError_ = db_.LastError(ERROR_GEN_FAILURE);
      return;
    }
  }
  // On read-only media neither WAL nor the schema is written. The statements below then prepare
  // only if the file already holds the tables; otherwise ok_ stays false.
  itemExists_ = db_.Prepare("SELECT 1 FROM items WHERE oid = ?1");
  readProp_ = db_.Prepare("SELECT value FROM props WHERE oid = ?1 AND id = ?2");
  // A stream's bytes stay unread: a read of values only says it is there.
  readItem_ =
      db_.Prepare("SELECT p.id, CASE WHEN (p.id & 65535) = " + std::to_string(CEVT_PIM_STREAM) +
                  " THEN NULL ELSE p.value END FROM items i LEFT JOIN props p ON p.oid = i.oid WHERE i.oid = ?1");
  // Two look-ups in the index of folders, however many items there are.
  folderRange_ = db_.Prepare("SELECT (SELECT min(folder) FROM items), (SELECT max(folder) FROM items)");
  insertItem_ = db_.Prepare("INSERT INTO items(folder) VALUES (?1)");
  upsertProp_ = db_.Prepare(
      "INSERT INTO props(oid, id, value) VALUES (?1, ?2, ?3) ON CONFLICT(oid, id) DO UPDATE SET value = "
      "excluded.value");
  deleteProp_ = db_.Prepare("DELETE FROM props WHERE oid = ?1 AND id = ?2");
  deleteItem_ = db_.Prepare("DELETE FROM items WHERE oid = ?1");
  deleteProps_ = db_.Prepare("DELETE FROM props WHERE oid = ?1");
  logChange_ = db_.Prepare("INSERT INTO changes(oid, folder, kind, origin) VALUES (?1, ?2, ?3, ?4)");
  pruneChanges_ = db_.Prepare("DELETE FROM changes WHERE seq <= ?1");
  findName_ = db_.Prepare("SELECT id FROM names WHERE name = ?1");
  // The new number is the highest in use plus one, or kFirstNamedNumber when there are no names,
  // and the type is ORed in. With no names and type T, the id is 0x8000 << 16 | T. Once the
  // highest number is kLastNamedNumber, HAVING drops the one aggregate row and nothing is
  // inserted.
  insertName_ = db_.Prepare(
      "INSERT INTO names(name, id) SELECT ?1, ((COALESCE(MAX(id >> 16), ?3 - 1) + 1) << 16) | ?2 FROM names "
      "HAVING COALESCE(MAX(id >> 16), ?3 - 1) < ?4 RETURNING id");
  ok_ = itemExists_.valid() && readProp_.valid() && readItem_.valid() && folderRange_.valid() && insertItem_.valid() &&
        upsertProp_.valid() && deleteProp_.valid() && deleteItem_.valid() && deleteProps_.valid() &&
        logChange_.valid() && pruneChanges_.valid() && findName_.valid() && insertName_.valid();
  if (!ok_) openError_ = db_.LastError(ERROR_GEN_FAILURE);
}

HRESULT PimStore::ItemExists(int32_t oid) {
  mutex_.AssertHeld();
  ce::sqlite::StatementUse use(itemExists_);
  itemExists_.Bind(1, int64_t{oid});
  // SQLITE_DONE with no row means the item is absent. Any other result is a failure of the
  // database, not of the identifier.
  switch (itemExists_.Step()) {
    case SQLITE_ROW: return S_OK;
    case SQLITE_DONE: return E_INVALIDARG;
    default: return Refused();
  }
}

HRESULT PimStore::Exists(int32_t oid) {
  ce::MutexLock lock(mutex_);
  return ItemExists(oid);
}

bool PimStore::HoldsOnlyFolder(int folder) {
  ce::MutexLock lock(mutex_);
  ce::sqlite::StatementUse use(folderRange_);
  if (folderRange_.Step() != SQLITE_ROW) return false;
  // min and max of an empty table are NULL, so a store with no items counts as holding only this
  // folder. Otherwise both ends must equal folder: min 1, max 1 and folder 1 answer true.
  return folderRange_.ColumnIsNull(0) || (folderRange_.ColumnInt(0) == folder && folderRange_.ColumnInt(1) == folder);
}

HRESULT PimStore::ReadProps(int32_t oid, std::span<const CEPROPID> ids, std::vector<CEPROPVAL>* out) {
  ce::MutexLock lock(mutex_);
  out->assign(ids.size(), CEPROPVAL{});
  for (size_t i = 0; i < ids.size(); ++i) (*out)[i] = {ids[i], CEDB_PROPNOTFOUND, std::monostate{}};
  // One statement, so that the values belong to one state of the item; no
  // row at all means the item is gone.
  ce::sqlite::StatementUse use(readItem_);
  readItem_.Bind(1, int64_t{oid});
  bool exists = false;
  int rc = SQLITE_ROW;
  while ((rc = readItem_.Step()) == SQLITE_ROW) {
    exists = true;
    // The LEFT JOIN gives an item without properties one row with a NULL id. That row still proves
    // the item exists.
    if (readItem_.ColumnIsNull(0)) continue;
    const auto id = static_cast<CEPROPID>(readItem_.ColumnInt(0));
    // Every position asking for this id is filled, so an id asked twice gets its value twice.
    for (size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] != id) continue;
      (*out)[i].flags = 0;
      (*out)[i].value = ColumnValue(readItem_, 1, id);
    }
  }
  if (rc != SQLITE_DONE) return E_FAIL;
  return exists ? S_OK : E_INVALIDARG;
}

HRESULT PimStore::ReadStream(int32_t oid, CEPROPID id, std::vector<uint8_t>* bytes) {
  ce::MutexLock lock(mutex_);
  ce::sqlite::StatementUse use(readProp_);
  readProp_.Bind(1, int64_t{oid});
  readProp_.Bind(2, int64_t{id});
  if (readProp_.Step() != SQLITE_ROW) return E_FAIL;
  const auto blob = readProp_.ColumnBlob(0);
  bytes->assign(blob.begin(), blob.end());
  return S_OK;
}

HRESULT PimStore::SaveItem(int32_t* oid, int folder, const std::map<CEPROPID, PendingValue>& values) {
  ce::MutexLock lock(mutex_);
  ce::sqlite::WriteTransaction transaction(db_);
  if (!transaction.began()) return Refused();
  // oid is written back only after the commit, so a failed save of a new item leaves the caller's
  // 0 in place.
  const bool created = *oid == 0;
  int32_t target = *oid;
  if (const HRESULT hr = WriteItem(&target, folder, values); FAILED(hr)) return hr;
  if (!LogAndCommit(transaction, target, folder, created ? ChangeKind::Created : ChangeKind::Changed)) {
    return Refused();
  }
  *oid = target;
  return S_OK;
}

HRESULT PimStore::AddItems(int folder, std::span<const std::map<CEPROPID, PendingValue>> items) {
  ce::MutexLock lock(mutex_);
  ce::sqlite::WriteTransaction transaction(db_);
  if (!transaction.began()) return Refused();
  for (size_t i = 0; i < items.size(); ++i) {
    int32_t oid = 0;
    if (const HRESULT hr = WriteItem(&oid, folder, items[i]); FAILED(hr)) return hr;
    // The last one commits, and every follower hears of each.
    if (i + 1 < items.size() ? !LogChange(oid, folder, ChangeKind::Created)
                             : !LogAndCommit(transaction, oid, folder, ChangeKind::Created)) {
      return Refused();
    }
  }
  return S_OK;
}

HRESULT PimStore::WriteItem(int32_t* oid, int folder, const std::map<CEPROPID, PendingValue>& values) {
  mutex_.AssertHeld();
  if (*oid == 0) {
    ce::sqlite::StatementUse use(insertItem_);
    insertItem_.Bind(1, int64_t{folder});
    if (insertItem_.Step() != SQLITE_DONE) return Refused();
    // AUTOINCREMENT never hands back a lower number. Once rowids pass the 32-bit range, every
    // later creation answers E_FAIL.
    const int64_t row = sqlite3_last_insert_rowid(db_.get());
    if (row > std::numeric_limits<int32_t>::max()) return E_FAIL;
    *oid = static_cast<int32_t>(row);
  } else if (const HRESULT hr = ItemExists(*oid); hr != S_OK) {
    return hr;
  }
  for (const auto& [id, value] : values) {
    // A removal deletes the row and binds only the oid and id; other values are upserted. Only the
    // properties in the map are written.
    ce::sqlite::Statement& statement = value.remove ? deleteProp_ : upsertProp_;
    ce::sqlite::StatementUse use(statement);
    statement.Bind(1, int64_t{*oid});
    statement.Bind(2, int64_t{id});
    if (!value.remove) BindValue(statement, 3, id, value);
    if (statement.Step() != SQLITE_DONE) return Refused();
  }
  return S_OK;
}

HRESULT PimStore::DeleteItem(int32_t oid) {
  ce::MutexLock lock(mutex_);
  ce::sqlite::WriteTransaction transaction(db_);
  if (!transaction.began()) return Refused();
  if (const HRESULT hr = ItemExists(oid); hr != S_OK) return hr;
  // Properties go first, then the item row. The change is logged under olFolderContacts, whatever
  // folder the item was in.
  for (ce::sqlite::Statement* statement : {&deleteProps_, &deleteItem_}) {
    ce::sqlite::StatementUse use(*statement);
    statement->Bind(1, int64_t{oid});
    if (statement->Step() != SQLITE_DONE) return Refused();
  }
  return LogAndCommit(transaction, oid, olFolderContacts, ChangeKind::Deleted) ? S_OK : Refused();
}

HRESULT PimStore::Refused() {
  mutex_.AssertHeld();
  return ce::sqlite::StoreFailure(db_.LastError(ERROR_GEN_FAILURE));
}

bool PimStore::LogChange(int32_t oid, int folder, ChangeKind kind) {
  mutex_.AssertHeld();
  ce::sqlite::StatementUse use(logChange_);
  logChange_.Bind(1, int64_t{oid});
  logChange_.Bind(2, int64_t{folder});
  logChange_.Bind(3, int64_t{static_cast<int>(kind)});
  logChange_.Bind(4, origin_);
  return logChange_.Step() == SQLITE_DONE;
}

bool PimStore::LogAndCommit(ce::sqlite::WriteTransaction& transaction, int32_t oid, int folder, ChangeKind kind) {
  mutex_.AssertHeld();
  if (!LogChange(oid, folder, kind)) return false;
  const int64_t logged = sqlite3_last_insert_rowid(db_.get());
  {
    // What every live follower has delivered may go.
    ce::sqlite::StatementUse use(pruneChanges_);
    // Capping at logged - 1 keeps the change just logged, whatever the followers report: with
    // logged 10 and 12 delivered, rows up to 9 go.
    pruneChanges_.Bind(1, std::min(ce::registry::DeliveredToAll(file_, logged), logged - 1));
    pruneChanges_.Step();
  }
  if (!transaction.Commit()) return false;
  // The signal is raised only after the commit, so a follower it wakes finds the change already in
  // the log.
  signal_.Raise();
  return true;
}

HRESULT PimStore::IdFromName(std::u16string_view name, DWORD flags, CEPROPID* id) {
  ce::MutexLock lock(mutex_);
  // The look-up and the insert share one write transaction, so the number picked and the row added
  // belong to one state of the table.
  ce::sqlite::WriteTransaction transaction(db_);
  if (!transaction.began()) return Refused();
  {
    ce::sqlite::StatementUse use(findName_);
    findName_.Bind(1, name);
    if (findName_.Step() == SQLITE_ROW) {
      *id = static_cast<CEPROPID>(findName_.ColumnInt(0));
      return S_OK;
    }
  }
  if (!(flags & PIM_CREATE)) return E_INVALIDARG;
  {
    ce::sqlite::StatementUse use(insertName_);
    insertName_.Bind(1, name);
    insertName_.Bind(2, int64_t{TypeOf(flags)});
    insertName_.Bind(3, kFirstNamedNumber);
    insertName_.Bind(4, kLastNamedNumber);
    // No row back means the numbers are used up or the insert failed. Both answer the store's
    // failure.
    if (insertName_.Step() != SQLITE_ROW) return Refused();
    *id = static_cast<CEPROPID>(insertName_.ColumnInt(0));
  }
  return transaction.Commit() ? S_OK : Refused();
}

}  // namespace pim
