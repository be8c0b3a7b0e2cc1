#include "platform/ce/registry/registry_store.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/read_only_media.h"
#include "platform/ce/registry/change_signal.h"
#include "platform/ce/registry/reader_marks.h"
#include "platform/ce/registry/registry_notifier.h"
#include "platform/ce/sqlite_errors.h"
#include "platform/ce/text.h"

namespace ce::registry {
namespace {

constexpr char kSchema[] = R"sql(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parent INTEGER NOT NULL,
  name TEXT NOT NULL COLLATE NOCASE,
  changed INTEGER NOT NULL DEFAULT 0,
  UNIQUE(parent, name));
INSERT OR IGNORE INTO keys(id, parent, name) VALUES (1, 0, 'HKEY_LOCAL_MACHINE'), (2, 0, 'HKEY_CURRENT_USER');
CREATE TABLE IF NOT EXISTS vals(
  key INTEGER NOT NULL,
  name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS changes(
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  at INTEGER NOT NULL,
  root INTEGER NOT NULL,
  path TEXT NOT NULL,
  name TEXT NOT NULL,
  kind INTEGER NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL);
)sql";

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

bool IsPredefined(HKEY key, Root* root) {
  if (key == HKEY_LOCAL_MACHINE) {
    *root = Root::LocalMachine;
    return true;
  }
  if (key == HKEY_CURRENT_USER) {
    *root = Root::CurrentUser;
    return true;
  }
  return false;
}

constexpr int64_t kSynchronousFull = 2;

// PRAGMA synchronous as the connection answers it: 0 OFF, 1 NORMAL, 2 FULL,
// 3 EXTRA.
int64_t SynchronousLevel(sqlite::Connection& db) {
  sqlite::Statement pragma = db.Prepare("PRAGMA synchronous");
  return pragma.Step() == SQLITE_ROW ? pragma.ColumnInt(0) : 0;
}

// Switching to WAL needs the database to itself: when two processes open a
// new registry at once, one of them has to try again. Answers SQLITE_OK, or
// the result that kept the log from being used (SQLITE_BUSY past the wait).
int UseWriteAheadLog(sqlite::Connection& db) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  sqlite::Statement pragma = db.Prepare("PRAGMA journal_mode=WAL");
  if (!pragma.valid()) return sqlite3_extended_errcode(db.get());
  for (;;) {
    const int rc = pragma.Step();
    if (rc == SQLITE_ROW && pragma.ColumnText16(0) == u"wal") return SQLITE_OK;
    pragma.Reset();
    if (rc != SQLITE_ROW && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) return rc;
    if (std::chrono::steady_clock::now() > deadline) return SQLITE_BUSY;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A registry made before keys knew when they last changed gains the column;
// its keys start out as never changed.
bool AddChangedColumn(sqlite::Connection& db) {
  if (db.Prepare("SELECT changed FROM keys LIMIT 0").valid()) return true;
  return db.Execute("ALTER TABLE keys ADD COLUMN changed INTEGER NOT NULL DEFAULT 0") == SQLITE_OK;
}

// A registry made before is opened without a write, so that another process
// holding the write lock keeps nobody from reading; only a new one, or one
// from before keys recorded their changes, is given its schema.
bool HasSchema(sqlite::Connection& db) {
  sqlite::Statement tables =
      db.Prepare("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('keys', 'vals', 'changes')");
  return tables.Step() == SQLITE_ROW && tables.ColumnInt(0) == 3 &&
         db.Prepare("SELECT changed FROM keys LIMIT 0").valid();
}

// The length of a text in UTF-16 code units, measured as a name read back
// through ColumnText16 would be: length() counts code points and stops at a
// NUL.
void Utf16Length(sqlite3_context* context, int, sqlite3_value** args) {
  sqlite3_result_int64(context, sqlite3_value_bytes16(args[0]) / 2);
}

// A listing's rows from an index, and past a name: the same order, in the
// same collation as the index, so that both agree on which name comes next.
constexpr char kEnumKeySql[] = "SELECT name FROM keys WHERE parent = ?1 ORDER BY name LIMIT ?3 OFFSET ?2";
constexpr char kEnumKeyAfterSql[] = "SELECT name FROM keys WHERE parent = ?1 AND name > ?2 ORDER BY name LIMIT ?3";
constexpr char kEnumValueSql[] = "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY name LIMIT ?3 OFFSET ?2";
constexpr char kEnumValueAfterSql[] =
    "SELECT name, type, data FROM vals WHERE key = ?1 AND name > ?2 ORDER BY name LIMIT ?3";
// When the key last changed is read in the same statement, hence the same
// snapshot, as the counts; NULL once the key is gone.
constexpr char kKeyInfoSql[] = R"sql(SELECT (SELECT changed FROM keys WHERE id = ?1),
  k.count, k.longest, v.count, v.longest, v.largest
FROM (SELECT count(*) AS count, COALESCE(max(utf16_length(name)), 0) AS longest FROM keys WHERE parent = ?1) AS k,
  (SELECT count(*) AS count, COALESCE(max(utf16_length(name)), 0) AS longest, COALESCE(max(length(data)), 0) AS largest
   FROM vals WHERE key = ?1) AS v)sql";

// A first batch is small, for callers that look at a row or two; each next
// one doubles, up to a size that keeps the statements few. A batch also ends
// once its values hold this many bytes, past its first row.
constexpr DWORD kFirstBatchRows = 8;
constexpr DWORD kLargestBatchRows = 1024;
constexpr size_t kBatchBytes = 256 * 1024;

constexpr size_t kKeyMemos = 16;

// The names of a sub-key path; false when one is too long to name a key.
bool KeyNames(std::u16string_view subKey, std::vector<std::u16string_view>* names) {
  *names = SplitKeyPath(subKey);
  return std::none_of(
      names->begin(), names->end(), [](std::u16string_view name) { return name.size() > kMaxRegistryKeyName; });
}

// The store of the device root in force, and that root's generation.
Mutex g_currentMutex;
std::shared_ptr<Store> g_current GUARDED_BY(g_currentMutex);
uint64_t g_currentGeneration GUARDED_BY(g_currentMutex) = 0;

}  // namespace

std::vector<std::u16string_view> SplitKeyPath(std::u16string_view subKey) {
  std::vector<std::u16string_view> names;
  size_t start = 0;
  while (start <= subKey.size()) {
    size_t end = subKey.find(u'\\', start);
    if (end == std::u16string_view::npos) end = subKey.size();
    if (end > start) names.push_back(subKey.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::u16string JoinKeyPath(std::u16string_view parent, std::u16string_view name) {
  std::u16string path(parent);
  if (!path.empty()) path += u'\\';
  path += name;
  return path;
}

std::shared_ptr<Store> Store::Current() {
  const uint64_t generation = DeviceRootGeneration();
  MutexLock lock(g_currentMutex);
  // A store that could not open (no device root yet) is tried again.
  if (!g_current || g_currentGeneration != generation || !g_current->ok()) {
    g_current = std::make_shared<Store>(DeviceRoot());
    g_currentGeneration = generation;
  }
  return g_current;
}

const Store::PreparedStatement Store::kStatements[] = {
    {&Store::keyExists_, "SELECT 1 FROM keys WHERE id = ?1"},
    {&Store::findChild_, "SELECT id, name FROM keys WHERE parent = ?1 AND name = ?2"},
    {&Store::insertKey_, "INSERT INTO keys(parent, name) VALUES (?1, ?2)"},
    {&Store::queryValue_, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2"},
    {&Store::upsertValue_,
     "INSERT INTO vals(key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
     "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data RETURNING name"},
    {&Store::deleteValue_, "DELETE FROM vals WHERE key = ?1 AND name = ?2 RETURNING name"},
    {&Store::logChange_, "INSERT INTO changes(at, root, path, name, kind, type, data) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"},
    {&Store::pruneChanges_, "DELETE FROM changes WHERE seq <= ?1"},
    {&Store::enumKey_, kEnumKeySql},
    {&Store::enumKeyAfter_, kEnumKeyAfterSql},
    {&Store::enumValue_, kEnumValueSql},
    {&Store::enumValueAfter_, kEnumValueAfterSql},
    {&Store::keyInfo_, kKeyInfoSql},
    {&Store::lastChange_, "SELECT COALESCE(MAX(seq), 0) FROM changes"},
    {&Store::keyChanged_, "SELECT changed FROM keys WHERE id = ?1"},
    {&Store::markChanged_, "UPDATE keys SET changed = ?2 WHERE id = ?1"},
};

Store::Store(const std::filesystem::path& deviceRoot) : file_(deviceRoot / "registry.db"), signal_(file_) {
  static std::atomic<uint64_t> lastSerial{0};
  serial_ = lastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
  MutexLock lock(mutex_);
  memos_.reserve(kKeyMemos);
  openError_ = Connect(sqlite::Connection::Access::kReadWrite);
  // A full disk keeps SQLite from sizing the log's index, which even a read
  // needs; what is stored is read without it, and the disk is named at the
  // first write. On read-only media the one connection made reads only.
  readOnly_ = openError_ == ERROR_SUCCESS
                  ? db_.onReadOnlyMedia()
                  : openError_ == ERROR_DISK_FULL && Connect(sqlite::Connection::Access::kReadOnly) == ERROR_SUCCESS;
  ok_ = openError_ == ERROR_SUCCESS || readOnly_;
}

DWORD Store::Connect(sqlite::Connection::Access access) {
  sqlite::Connection db(file_, access);
  if (!db.ok()) return db.openError();
  // A registry on read-only media is read as it is stored; without its
  // schema it fails below, where its statements are prepared.
  const bool writable = !db.onReadOnlyMedia();
  // WAL lets readers of every process go on while one writes; FULL syncs the
  // log at every commit, so a write is durable when it returns and
  // RegFlushKey has nothing left to do.
  if (const int rc = writable ? UseWriteAheadLog(db) : SQLITE_OK; rc != SQLITE_OK) {
    return sqlite::ErrorFromResult(db.get(), rc);
  }
  db.Execute("PRAGMA synchronous=FULL");
  const bool durable = SynchronousLevel(db) >= kSynchronousFull;
  if (writable && !HasSchema(db)) {
    sqlite::WriteTransaction transaction(db);
    if (!transaction.began() || db.Execute(kSchema) != SQLITE_OK || !AddChangedColumn(db) || !transaction.Commit()) {
      return db.LastError(ERROR_GEN_FAILURE);
    }
  }
  if (sqlite3_create_function(db.get(),
                              "utf16_length",
                              1,
                              SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                              nullptr,
                              Utf16Length,
                              nullptr,
                              nullptr) != SQLITE_OK) {
    return db.LastError(ERROR_GEN_FAILURE);
  }
  Disconnect();
  db_ = std::move(db);
  durableCommits_ = durable;
  return PrepareStatements() ? ERROR_SUCCESS : db_.LastError(ERROR_GEN_FAILURE);
}

bool Store::PrepareStatements() {
  bool prepared = true;
  for (const auto& [statement, sql] : kStatements) {
    this->*statement = db_.Prepare(sql);
    prepared = prepared && (this->*statement).valid();
  }
  return prepared;
}

LONG Store::Writable() {
  if (!readOnly_) return ERROR_SUCCESS;
  // Nothing can be written to read-only media, and nothing is tried; a
  // root mounted writable again takes writes as a freed disk does.
  if (OnReadOnlyMedia(file_)) return ERROR_WRITE_PROTECT;
  // The connections of a process share the log's index as the first one
  // opened it: the read-only one goes first, and comes back while the disk
  // stays full.
  Disconnect();
  const DWORD error = Connect(sqlite::Connection::Access::kReadWrite);
  if (error == ERROR_SUCCESS) {
    readOnly_ = false;
  } else if (Connect(sqlite::Connection::Access::kReadOnly) != ERROR_SUCCESS) {
    Disconnect();
  }
  return static_cast<LONG>(error);
}

void Store::Disconnect() {
  for (const auto& [statement, sql] : kStatements) this->*statement = sqlite::Statement();
  db_ = sqlite::Connection();
}

LONG Store::NotBegun(const sqlite::WriteTransaction& transaction) {
  return transaction.busy() ? ERROR_BUSY : Failure(ERROR_CANTWRITE);
}

Store::~Store() = default;

uint64_t Store::ChangeCount() {
  MutexLock lock(mutex_);
  return signal_.Count();
}

const KeyRef* Store::Find(HKEY key) {
  Root root;
  if (IsPredefined(key, &root)) {
    static const KeyRef kRoots[] = {{static_cast<int64_t>(Root::LocalMachine), Root::LocalMachine, {}},
                                    {static_cast<int64_t>(Root::CurrentUser), Root::CurrentUser, {}}};
    return &kRoots[root == Root::LocalMachine ? 0 : 1];
  }
  const auto it = handles_.find(reinterpret_cast<uintptr_t>(key));
  return it == handles_.end() ? nullptr : &it->second;
}

LONG Store::Resolve(HKEY key, KeyRef* out) {
  MutexLock lock(mutex_);
  const KeyRef* ref = Find(key);
  if (ref == nullptr) return ERROR_INVALID_HANDLE;
  *out = *ref;
  return ERROR_SUCCESS;
}

HKEY Store::AddHandle(KeyRef ref) {
  MutexLock lock(mutex_);
  const uintptr_t handle = nextHandle_;
  nextHandle_ += 4;
  handles_.emplace(handle, std::move(ref));
  return reinterpret_cast<HKEY>(handle);
}

LONG Store::CloseHandle(HKEY key) {
  Root root;
  if (IsPredefined(key, &root)) return ERROR_SUCCESS;
  MutexLock lock(mutex_);
  return handles_.erase(reinterpret_cast<uintptr_t>(key)) == 1 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG Store::KeyPresent(int64_t id, LONG absent) {
  sqlite::StatementUse use(keyExists_);
  keyExists_.Bind(1, id);
  const int rc = keyExists_.Step();
  if (rc == SQLITE_ROW) return ERROR_SUCCESS;
  return rc == SQLITE_DONE ? absent : Failure(ERROR_GEN_FAILURE);
}

LONG Store::FindChild(int64_t parent, std::u16string_view name, int64_t* id, std::u16string* storedName) {
  sqlite::StatementUse use(findChild_);
  findChild_.Bind(1, parent);
  findChild_.Bind(2, name);
  const int rc = findChild_.Step();
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return Failure(ERROR_GEN_FAILURE);
  *id = findChild_.ColumnInt(0);
  *storedName = findChild_.ColumnText16(1);
  return ERROR_SUCCESS;
}

LONG Store::Open(const KeyRef& from, std::u16string_view subKey, KeyRef* out) {
  MutexLock lock(mutex_);
  return Walk(from, subKey, out);
}

LONG Store::Walk(const KeyRef& from, std::u16string_view subKey, KeyRef* out) {
  // The walk sees one state of the tree, whatever another process changes.
  sqlite::ReadTransaction walk(db_);
  if (const LONG rc = KeyPresent(from.id, ERROR_KEY_DELETED); rc != ERROR_SUCCESS) return rc;
  KeyRef ref = from;
  for (const auto name : SplitKeyPath(subKey)) {
    std::u16string storedName;
    if (const LONG rc = FindChild(ref.id, name, &ref.id, &storedName); rc != ERROR_SUCCESS) return rc;
    ref.path = JoinKeyPath(ref.path, storedName);
  }
  *out = std::move(ref);
  return ERROR_SUCCESS;
}

LONG Store::Create(const KeyRef& from, std::u16string_view subKey, KeyRef* out, bool* created) {
  std::vector<std::u16string_view> names;
  if (!KeyNames(subKey, &names)) return ERROR_INVALID_PARAMETER;
  MutexLock lock(mutex_);
  // A key that is there is opened without writing, so that a store a full
  // disk left read-only still opens it.
  if (readOnly_) {
    if (const LONG rc = Walk(from, subKey, out); rc != ERROR_FILE_NOT_FOUND) {
      if (rc == ERROR_SUCCESS && created != nullptr) *created = false;
      return rc;
    }
  }
  if (const LONG rc = Writable(); rc != ERROR_SUCCESS) return rc;
  sqlite::WriteTransaction transaction(db_);
  if (!transaction.began()) return NotBegun(transaction);
  if (const LONG rc = KeyPresent(from.id, ERROR_KEY_DELETED); rc != ERROR_SUCCESS) return rc;
  KeyRef ref = from;
  bool madeAny = false;
  bool madeLast = false;
  if (const LONG rc = CreatePath(names, &ref, &madeAny, &madeLast); rc != ERROR_SUCCESS) return rc;
  if (madeAny && !CommitWrite(transaction)) return Failure(ERROR_CANTWRITE);
  *out = std::move(ref);
  if (created != nullptr) *created = madeLast;
  return ERROR_SUCCESS;
}

LONG Store::CreatePath(const std::vector<std::u16string_view>& names, KeyRef* ref, bool* madeAny, bool* madeLast) {
  for (const auto name : names) {
    std::u16string storedName;
    const LONG rc = FindChild(ref->id, name, &ref->id, &storedName);
    *madeLast = rc == ERROR_FILE_NOT_FOUND;
    if (*madeLast) {
      const int64_t parent = ref->id;
      {
        sqlite::StatementUse use(insertKey_);
        insertKey_.Bind(1, parent);
        insertKey_.Bind(2, name);
        if (insertKey_.Step() != SQLITE_DONE) return Failure(ERROR_CANTWRITE);
      }
      ref->id = sqlite3_last_insert_rowid(db_.get());
      storedName = name;
      ref->path = JoinKeyPath(ref->path, storedName);
      if (!LogChange(ref->root, ref->path, {}, ChangeKind::KeyCreated, REG_NONE, {}) || !MarkChanged(parent)) {
        return Failure(ERROR_CANTWRITE);
      }
      *madeAny = true;
    } else if (rc != ERROR_SUCCESS) {
      return rc;
    } else {
      ref->path = JoinKeyPath(ref->path, storedName);
    }
  }
  return ERROR_SUCCESS;
}

LONG Store::DeleteKey(const KeyRef& from, std::u16string_view subKey) {
  if (SplitKeyPath(subKey).empty()) return ERROR_ACCESS_DENIED;  // a key does not delete itself
  KeyRef target;
  if (const LONG rc = Open(from, subKey, &target); rc != ERROR_SUCCESS) return rc;
  MutexLock lock(mutex_);
  if (const LONG rc = Writable(); rc != ERROR_SUCCESS) return rc;
  sqlite::WriteTransaction transaction(db_);
  if (!transaction.began()) return NotBegun(transaction);
  if (const LONG rc = KeyPresent(target.id, ERROR_FILE_NOT_FOUND); rc != ERROR_SUCCESS) return rc;
  if (const LONG rc = DeleteSubtree(target); rc != ERROR_SUCCESS) return rc;
  return CommitWrite(transaction) ? ERROR_SUCCESS : Failure(ERROR_CANTWRITE);
}

// Children go before their parent, and a key's values before the key, so
// that watchers see the tree disappear from its leaves up.
LONG Store::DeleteSubtree(const KeyRef& top) {
  std::vector<std::u16string> children;
  {
    sqlite::Statement listChildren = db_.Prepare("SELECT id, name FROM keys WHERE parent = ?1");
    listChildren.Bind(1, top.id);
    std::vector<KeyRef> refs;
    while (listChildren.Step() == SQLITE_ROW) {
      refs.push_back(KeyRef{listChildren.ColumnInt(0), top.root, JoinKeyPath(top.path, listChildren.ColumnText16(1))});
    }
    listChildren.Reset();
    for (const auto& child : refs) {
      if (const LONG rc = DeleteSubtree(child); rc != ERROR_SUCCESS) return rc;
    }
  }
  sqlite::Statement deleteValues = db_.Prepare("DELETE FROM vals WHERE key = ?1 RETURNING name");
  deleteValues.Bind(1, top.id);
  std::vector<std::u16string> names;
  int rc;
  while ((rc = deleteValues.Step()) == SQLITE_ROW) names.push_back(deleteValues.ColumnText16(0));
  if (rc != SQLITE_DONE) return Failure(ERROR_CANTWRITE);
  for (const auto& name : names) {
    if (!LogChange(top.root, top.path, name, ChangeKind::ValueDeleted, REG_NONE, {})) return Failure(ERROR_CANTWRITE);
  }
  sqlite::Statement deleteKey = db_.Prepare("DELETE FROM keys WHERE id = ?1 RETURNING parent");
  deleteKey.Bind(1, top.id);
  if (deleteKey.Step() != SQLITE_ROW) return Failure(ERROR_CANTWRITE);
  const int64_t parent = deleteKey.ColumnInt(0);
  if (deleteKey.Step() != SQLITE_DONE) return Failure(ERROR_CANTWRITE);
  return LogChange(top.root, top.path, {}, ChangeKind::KeyDeleted, REG_NONE, {}) && MarkChanged(parent)
             ? ERROR_SUCCESS
             : Failure(ERROR_CANTWRITE);
}

LONG Store::QueryValue(const KeyRef& key, std::u16string_view name, Value* out) {
  MutexLock lock(mutex_);
  sqlite::StatementUse use(queryValue_);
  queryValue_.Bind(1, key.id);
  queryValue_.Bind(2, name);
  const int rc = queryValue_.Step();
  if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
  if (rc != SQLITE_ROW) return Failure(ERROR_GEN_FAILURE);
  out->type = static_cast<DWORD>(queryValue_.ColumnInt(0));
  const auto data = queryValue_.ColumnBlob(1);
  out->data.assign(data.begin(), data.end());
  return ERROR_SUCCESS;
}

LONG Store::SetValue(const KeyRef& key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size) {
  if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
  const ValueWrite value{name, type, std::span<const uint8_t>(data, size)};
  return SetValues(key, {}, std::span<const ValueWrite>(&value, 1));
}

LONG Store::SetValues(const KeyRef& from, std::u16string_view subKey, std::span<const ValueWrite> values) {
  std::vector<std::u16string_view> names;
  if (!KeyNames(subKey, &names)) return ERROR_INVALID_PARAMETER;
  MutexLock lock(mutex_);
  if (const LONG rc = Writable(); rc != ERROR_SUCCESS) return rc;
  sqlite::WriteTransaction transaction(db_);
  if (!transaction.began()) return NotBegun(transaction);
  if (const LONG rc = KeyPresent(from.id, ERROR_KEY_DELETED); rc != ERROR_SUCCESS) return rc;
  KeyRef key = from;
  bool madeAny = false;
  bool madeLast = false;
  if (const LONG rc = CreatePath(names, &key, &madeAny, &madeLast); rc != ERROR_SUCCESS) return rc;
  if (!madeAny && values.empty()) return ERROR_SUCCESS;
  for (const ValueWrite& value : values) {
    if (const LONG rc = WriteValue(key, value); rc != ERROR_SUCCESS) return rc;
  }
  return CommitWrite(transaction) ? ERROR_SUCCESS : Failure(ERROR_CANTWRITE);
}

LONG Store::WriteValue(const KeyRef& key, const ValueWrite& value) {
  std::u16string storedName;
  {
    sqlite::StatementUse use(upsertValue_);
    upsertValue_.Bind(1, key.id);
    upsertValue_.Bind(2, value.name);
    upsertValue_.Bind(3, static_cast<int64_t>(value.type));
    upsertValue_.Bind(4, value.data);
    // Watchers are told the name in the case it is stored with.
    if (upsertValue_.Step() != SQLITE_ROW) return Failure(ERROR_CANTWRITE);
    storedName = upsertValue_.ColumnText16(0);
    if (upsertValue_.Step() != SQLITE_DONE) return Failure(ERROR_CANTWRITE);
  }
  if (!LogChange(key.root, key.path, storedName, ChangeKind::ValueSet, value.type, value.data) ||
      !MarkChanged(key.id)) {
    return Failure(ERROR_CANTWRITE);
  }
  return ERROR_SUCCESS;
}

LONG Store::DeleteValue(const KeyRef& key, std::u16string_view name) {
  MutexLock lock(mutex_);
  if (const LONG rc = Writable(); rc != ERROR_SUCCESS) return rc;
  sqlite::WriteTransaction transaction(db_);
  if (!transaction.began()) return NotBegun(transaction);
  if (const LONG rc = KeyPresent(key.id, ERROR_KEY_DELETED); rc != ERROR_SUCCESS) return rc;
  std::u16string storedName;
  {
    sqlite::StatementUse use(deleteValue_);
    deleteValue_.Bind(1, key.id);
    deleteValue_.Bind(2, name);
    const int rc = deleteValue_.Step();
    if (rc == SQLITE_DONE) return ERROR_FILE_NOT_FOUND;
    if (rc != SQLITE_ROW) return Failure(ERROR_CANTWRITE);
    storedName = deleteValue_.ColumnText16(0);
    if (deleteValue_.Step() != SQLITE_DONE) return Failure(ERROR_CANTWRITE);
  }
  if (!LogChange(key.root, key.path, storedName, ChangeKind::ValueDeleted, REG_NONE, {}) || !MarkChanged(key.id)) {
    return Failure(ERROR_CANTWRITE);
  }
  return CommitWrite(transaction) ? ERROR_SUCCESS : Failure(ERROR_CANTWRITE);
}

KeyMemo& Store::Memo(int64_t id) {
  ++memoClock_;
  KeyMemo* slot = nullptr;
  for (auto& memo : memos_) {
    if (memo.id == id) {
      memo.lastUse = memoClock_;
      return memo;
    }
    if (slot == nullptr || memo.lastUse < slot->lastUse) slot = &memo;
  }
  if (memos_.size() < kKeyMemos) slot = &memos_.emplace_back();
  *slot = KeyMemo();
  slot->id = id;
  slot->lastUse = memoClock_;
  return *slot;
}

// Answers exactly what an OFFSET statement would answer now: the rows read
// ahead are used only while no process has written since they were read.
LONG Store::ReadAhead(int64_t id, DWORD index, ListingBatch& batch, sqlite::Statement& atOffset,
                      sqlite::Statement& after, bool withData) {
  const uint64_t count = signal_.Count();
  const bool current = batch.valid && batch.count == count;
  const DWORD end = batch.first + static_cast<DWORD>(batch.rows.size());
  if (current && index >= batch.first && index < end) return ERROR_SUCCESS;
  if (current && index >= end && batch.reachedEnd) return ERROR_NO_MORE_ITEMS;
  // The count is read before the rows: a write it missed changes it again.
  const bool continues = current && index == end && !batch.rows.empty();
  const DWORD rows =
      continues ? std::min(kLargestBatchRows, static_cast<DWORD>(batch.rows.size()) * 2) : kFirstBatchRows;
  sqlite::Statement& statement = continues ? after : atOffset;
  sqlite::StatementUse use(statement);
  statement.Bind(1, id);
  if (continues) {
    statement.Bind(2, std::string_view(batch.lastName));
  } else {
    statement.Bind(2, static_cast<int64_t>(index));
  }
  statement.Bind(3, static_cast<int64_t>(rows));
  batch.valid = false;
  batch.names.clear();
  batch.data.clear();
  batch.rows.clear();
  int rc;
  while ((rc = statement.Step()) == SQLITE_ROW) {
    ListingBatch::Row row;
    const std::u16string name = statement.ColumnText16(0);
    row.nameAt = static_cast<uint32_t>(batch.names.size());
    row.nameLength = static_cast<uint32_t>(name.size());
    batch.names += name;
    if (withData) {
      row.type = static_cast<DWORD>(statement.ColumnInt(1));
      const auto data = statement.ColumnBlob(2);
      row.dataAt = static_cast<uint32_t>(batch.data.size());
      row.dataLength = static_cast<uint32_t>(data.size());
      batch.data.insert(batch.data.end(), data.begin(), data.end());
    }
    batch.rows.push_back(row);
    if (batch.rows.size() == rows || batch.data.size() >= kBatchBytes) {
      batch.lastName = statement.ColumnUtf8(0);
      break;
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Failure(ERROR_GEN_FAILURE);
  if (batch.rows.empty()) {
    if (const LONG present = KeyPresent(id, ERROR_KEY_DELETED); present != ERROR_SUCCESS) return present;
  }
  batch.valid = true;
  batch.count = count;
  batch.first = index;
  batch.reachedEnd = rc == SQLITE_DONE;
  return batch.rows.empty() ? ERROR_NO_MORE_ITEMS : ERROR_SUCCESS;
}

LONG Store::EnumKey(HKEY key, DWORD index, const std::function<LONG(std::u16string_view name)>& take) {
  MutexLock lock(mutex_);
  const KeyRef* ref = Find(key);
  if (ref == nullptr) return ERROR_INVALID_HANDLE;
  ListingBatch& batch = Memo(ref->id).subKeys;
  if (const LONG rc = ReadAhead(ref->id, index, batch, enumKey_, enumKeyAfter_, false); rc != ERROR_SUCCESS) {
    return rc;
  }
  const ListingBatch::Row& row = batch.rows[index - batch.first];
  return take(std::u16string_view(batch.names).substr(row.nameAt, row.nameLength));
}

LONG Store::EnumValue(HKEY key, DWORD index, const std::function<LONG(const ListedValue& value)>& take) {
  MutexLock lock(mutex_);
  const KeyRef* ref = Find(key);
  if (ref == nullptr) return ERROR_INVALID_HANDLE;
  ListingBatch& batch = Memo(ref->id).values;
  if (const LONG rc = ReadAhead(ref->id, index, batch, enumValue_, enumValueAfter_, true); rc != ERROR_SUCCESS) {
    return rc;
  }
  const ListingBatch::Row& row = batch.rows[index - batch.first];
  return take(ListedValue{std::u16string_view(batch.names).substr(row.nameAt, row.nameLength),
                          row.type,
                          std::span<const uint8_t>(batch.data).subspan(row.dataAt, row.dataLength)});
}

bool Store::MarkChanged(int64_t id) {
  sqlite::StatementUse use(markChanged_);
  markChanged_.Bind(1, id);
  markChanged_.Bind(2, sqlite3_last_insert_rowid(db_.get()));
  return markChanged_.Step() == SQLITE_DONE;
}

// Counting a large key reads all of it, so the answer is kept for as long as
// no write touches the key: while nothing was written at all, without asking
// the database, and otherwise while the key's mark is the one counted with.
LONG Store::QueryInfo(HKEY key, KeyInfo* out) {
  MutexLock lock(mutex_);
  const KeyRef* ref = Find(key);
  if (ref == nullptr) return ERROR_INVALID_HANDLE;
  KeyMemo& memo = Memo(ref->id);
  const uint64_t count = signal_.Count();
  if (memo.infoValid && memo.infoCount != count) {
    sqlite::StatementUse use(keyChanged_);
    keyChanged_.Bind(1, ref->id);
    // The count was read before the mark, so a write the mark missed changes
    // the count again.
    if (keyChanged_.Step() == SQLITE_ROW && keyChanged_.ColumnInt(0) == memo.infoChanged) memo.infoCount = count;
  }
  if (memo.infoValid && memo.infoCount == count) {
    *out = memo.info;
    return ERROR_SUCCESS;
  }
  memo.infoValid = false;
  sqlite::StatementUse use(keyInfo_);
  keyInfo_.Bind(1, ref->id);
  if (keyInfo_.Step() != SQLITE_ROW) return Failure(ERROR_GEN_FAILURE);
  if (keyInfo_.ColumnIsNull(0)) return ERROR_KEY_DELETED;
  DWORD columns[5];
  for (int i = 0; i < 5; ++i) columns[i] = static_cast<DWORD>(keyInfo_.ColumnInt(1 + i));
  memo.info = KeyInfo{columns[0], columns[1], columns[2], columns[3], columns[4]};
  memo.infoValid = true;
  memo.infoCount = count;
  memo.infoChanged = keyInfo_.ColumnInt(0);
  *out = memo.info;
  return ERROR_SUCCESS;
}

LONG Store::Flush() {
  MutexLock lock(mutex_);
  if (durableCommits_) return ERROR_SUCCESS;
  // A checkpoint syncs the log and then the database file.
  const int rc = sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return rc == SQLITE_OK || rc == SQLITE_BUSY ? ERROR_SUCCESS : Failure(ERROR_CANTWRITE);
}

bool Store::LogChange(Root root, std::u16string_view path, std::u16string_view name, ChangeKind kind, DWORD type,
                      std::span<const uint8_t> data) {
  sqlite::StatementUse use(logChange_);
  logChange_.Bind(1, NowMs());
  logChange_.Bind(2, static_cast<int64_t>(root));
  logChange_.Bind(3, path);
  logChange_.Bind(4, name);
  logChange_.Bind(5, static_cast<int64_t>(kind));
  logChange_.Bind(6, static_cast<int64_t>(type));
  logChange_.Bind(7, data);
  return logChange_.Step() == SQLITE_DONE;
}

// Every write logs its change last, so the connection's last insert is it; it
// stays in the log, since the log's last sequence is where a new watch starts.
bool Store::CommitWrite(sqlite::WriteTransaction& transaction) {
  const int64_t logged = sqlite3_last_insert_rowid(db_.get());
  {
    sqlite::StatementUse use(pruneChanges_);
    pruneChanges_.Bind(1, std::min(DeliveredToAll(file_, logged), logged - 1));
    pruneChanges_.Step();
  }
  if (!transaction.Commit()) return false;
  signal_.Raise();
  if (notifier_) notifier_->Wake();
  return true;
}

int64_t Store::LastChange() {
  sqlite::StatementUse use(lastChange_);
  return lastChange_.Step() == SQLITE_ROW ? lastChange_.ColumnInt(0) : 0;
}

LONG Store::Watch(const KeyRef& parent, std::u16string_view subKey, const char16_t* valueName, ChangeCallback callback,
                  uint64_t* watchId) {
  std::u16string path = parent.path;
  for (const auto name : SplitKeyPath(subKey)) path = JoinKeyPath(path, name);
  MutexLock lock(mutex_);
  if (!notifier_) {
    notifier_ = std::make_unique<Notifier>(file_);
    if (!notifier_->ok()) {
      const auto error = static_cast<LONG>(notifier_->error());
      notifier_.reset();
      return error;
    }
  }
  WatchTarget target;
  target.root = parent.root;
  target.foldedPath = FoldAscii(path);
  if (valueName != nullptr) target.foldedValueName = FoldAscii(std::u16string_view(valueName));
  *watchId = notifier_->Add(std::move(target), LastChange(), std::move(callback));
  return ERROR_SUCCESS;
}

LONG Store::CloseWatch(uint64_t watchId) {
  Notifier* notifier;
  {
    MutexLock lock(mutex_);
    notifier = notifier_.get();
  }
  // The notifier may wait here for a callback in flight, which may itself call
  // into the store: the store's lock must not be held.
  return notifier != nullptr && notifier->Close(watchId) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

}  // namespace ce::registry
