// The registry's storage: keys, values and the change log in registry.db.
// One store per process and device root; every call is safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/registry/change_signal.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_change.h"
#include "platform/ce/sqlite_connection.h"

namespace ce::registry {

class Notifier;

// A key as the store knows it: its row, its tree and its path under the root
// with each name in the case it was first written.
struct KeyRef {
  int64_t id = 0;
  Root root = Root::LocalMachine;
  std::u16string path;
};

struct Value {
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
};

// One value of a write that sets several at once.
struct ValueWrite {
  std::u16string_view name;
  DWORD type = REG_NONE;
  std::span<const uint8_t> data;
};

struct KeyInfo {
  DWORD subKeys = 0;
  DWORD maxSubKeyLength = 0;
  DWORD values = 0;
  DWORD maxValueNameLength = 0;
  DWORD maxValueLength = 0;
};

// A value as a listing hands it out: views into the store's read-ahead, valid
// during the call that receives them.
struct ListedValue {
  std::u16string_view name;
  DWORD type = REG_NONE;
  std::span<const uint8_t> data;
};

// Rows of a key's sub-keys or values read ahead in one statement, in name
// order from index `first` on, for one state of the registry: the change
// count when they were read. Listing by index then answers from memory, and
// the next rows are read past the last name instead of counting from the
// first one.
struct ListingBatch {
  struct Row {
    uint32_t nameAt = 0, nameLength = 0;
    DWORD type = REG_NONE;
    uint32_t dataAt = 0, dataLength = 0;
  };
  bool valid = false;
  uint64_t count = 0;
  DWORD first = 0;
  bool reachedEnd = false;  // the key has no rows past these
  std::string lastName;     // the last row's name as stored, byte for byte
  std::u16string names;     // every row's name, back to back
  std::vector<uint8_t> data;
  std::vector<Row> rows;
};

// What the store keeps of a key it listed recently. Its counts stay good past
// writes to other keys: every write marks the key whose counts it changes.
struct KeyMemo {
  int64_t id = 0;
  uint64_t lastUse = 0;
  ListingBatch subKeys;
  ListingBatch values;
  bool infoValid = false;
  uint64_t infoCount = 0;   // the change count it was last known good at
  int64_t infoChanged = 0;  // the key's mark it was counted with
  KeyInfo info;
};

class Store {
 public:
  // The store of the device root in force, opened on first use and opened
  // anew when the root changes.
  static std::shared_ptr<Store> Current();

  explicit Store(const std::filesystem::path& deviceRoot);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Usable for reads at least. A store that a full disk kept from opening
  // for writing reads what is stored without writing a byte; each write
  // tries to open it for writing again, and fails with ERROR_DISK_FULL while
  // the disk is full.
  bool ok() const { return ok_; }
  // Why the store could not be opened for writing (sqlite_errors.h):
  // ERROR_BADDB only for a damaged registry.db, else the disk, the
  // descriptors, the folder. ERROR_SUCCESS once opened whole; with ok(),
  // why it opened for reading only.
  DWORD OpenError() const { return openError_; }
  // Tells the stores this process opened apart: no two have the same.
  uint64_t serial() const { return serial_; }
  // The registry's change count (change_signal.h): it differs from every
  // earlier answer once any process has committed a write since.
  uint64_t ChangeCount() EXCLUDES(mutex_);

  // Handles: the predefined roots and the keys opened through this store.
  LONG Resolve(HKEY key, KeyRef* out);
  HKEY AddHandle(KeyRef ref);
  LONG CloseHandle(HKEY key);

  LONG Open(const KeyRef& from, std::u16string_view subKey, KeyRef* out);
  LONG Create(const KeyRef& from, std::u16string_view subKey, KeyRef* out, bool* created);
  LONG DeleteKey(const KeyRef& from, std::u16string_view subKey);

  LONG QueryValue(const KeyRef& key, std::u16string_view name, Value* out);
  LONG SetValue(const KeyRef& key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size);
  // Creates what is missing of `subKey` and sets every value in one commit:
  // another process reads all of them or none, and the write is synced once
  // rather than once a key and a value.
  LONG SetValues(const KeyRef& from, std::u16string_view subKey, std::span<const ValueWrite> values);
  LONG DeleteValue(const KeyRef& key, std::u16string_view name);

  // Listing by index hands the row to `take`, under the store's lock, and
  // answers what `take` answers.
  LONG EnumKey(HKEY key, DWORD index, const std::function<LONG(std::u16string_view name)>& take);
  LONG EnumValue(HKEY key, DWORD index, const std::function<LONG(const ListedValue& value)>& take);
  LONG QueryInfo(HKEY key, KeyInfo* out);
  LONG Flush();

  // Change notifications: a watch reports every change after the moment it is
  // added, on the notifier's thread.
  LONG Watch(const KeyRef& parent, std::u16string_view subKey, const char16_t* valueName, ChangeCallback callback,
             uint64_t* watchId);
  // Waits for the watch's callback in flight, which may call into the store.
  LONG CloseWatch(uint64_t watchId) EXCLUDES(mutex_);

 private:
  // Opens registry.db, gives a new one its schema and prepares the
  // statements; the connection in use is replaced only once the new one
  // has opened whole. Answers why it could not.
  DWORD Connect(sqlite::Connection::Access access) REQUIRES(mutex_);
  bool PrepareStatements() REQUIRES(mutex_);
  // Closes the connection, its statements first.
  void Disconnect() REQUIRES(mutex_);
  // Before a write: a store opened for reading only is opened for writing
  // again, or the write fails with why it cannot be (ERROR_DISK_FULL).
  LONG Writable() REQUIRES(mutex_);
  // Why the step of a write or read that just failed failed, as the
  // platform's error; `unknown` when the connection does not say.
  LONG Failure(LONG unknown) REQUIRES(mutex_) { return static_cast<LONG>(db_.LastError(unknown)); }
  // Why a write did not begin: another process kept the write lock for
  // longer than the wait for it, or the database failed.
  LONG NotBegun(const sqlite::WriteTransaction& transaction) REQUIRES(mutex_);
  // Follows `subKey` down from `from` in one read.
  LONG Walk(const KeyRef& from, std::u16string_view subKey, KeyRef* out) REQUIRES(mutex_);
  // ERROR_SUCCESS when the key is there, `absent` when it is not, and why
  // the read failed otherwise.
  LONG KeyPresent(int64_t id, LONG absent) REQUIRES(mutex_);
  // The keys of a write under way: follows `names` down from `ref`, making
  // each missing one; `madeLast` tells whether the last one was made.
  LONG CreatePath(const std::vector<std::u16string_view>& names, KeyRef* ref, bool* madeAny, bool* madeLast)
      REQUIRES(mutex_);
  // One value of a write under way: stored, logged and its key marked.
  LONG WriteValue(const KeyRef& key, const ValueWrite& value) REQUIRES(mutex_);
  LONG FindChild(int64_t parent, std::u16string_view name, int64_t* id, std::u16string* storedName) REQUIRES(mutex_);
  bool LogChange(Root root, std::u16string_view path, std::u16string_view name, ChangeKind kind, DWORD type,
                 std::span<const uint8_t> data) REQUIRES(mutex_);
  // Ends every write: prunes the change log, commits, and tells this
  // process's notifier and every other process's; false when the commit failed.
  bool CommitWrite(sqlite::WriteTransaction& transaction) REQUIRES(mutex_);
  LONG DeleteSubtree(const KeyRef& top) REQUIRES(mutex_);
  int64_t LastChange() REQUIRES(mutex_);
  const KeyRef* Find(HKEY key) REQUIRES(mutex_);
  KeyMemo& Memo(int64_t id) REQUIRES(mutex_);
  // The batch holding row `index`, read anew when it holds no such row or the
  // registry changed since it was read.
  LONG ReadAhead(int64_t id, DWORD index, ListingBatch& batch, sqlite::Statement& atOffset, sqlite::Statement& after,
                 bool withData) REQUIRES(mutex_);
  // Marks the key whose values or direct sub-keys the change just logged
  // changed, with that change's number.
  bool MarkChanged(int64_t id) REQUIRES(mutex_);

  // The connection and its statements, the open handles and the notifier:
  // one SQLite connection serves every thread of the process, one call at a
  // time.
  Mutex mutex_;
  std::filesystem::path file_;
  sqlite::Connection db_ GUARDED_BY(mutex_);
  // Opened for reading only, because of openError_ or because the registry
  // lies on read-only media.
  bool readOnly_ GUARDED_BY(mutex_) = false;
  // Both set when the store is made, and not changed after.
  bool ok_ = false;
  DWORD openError_ = 0;
  uint64_t serial_ = 0;
  // Every commit is synced as it returns, so a flush adds nothing.
  bool durableCommits_ GUARDED_BY(mutex_) = false;
  uintptr_t nextHandle_ GUARDED_BY(mutex_) = 0x1000;
  std::unordered_map<uintptr_t, KeyRef> handles_ GUARDED_BY(mutex_);
  // A few keys, the least recently used making room: enough for a walk down
  // a tree to find its parents' cursors when it comes back up.
  std::vector<KeyMemo> memos_ GUARDED_BY(mutex_);
  uint64_t memoClock_ GUARDED_BY(mutex_) = 0;

  ChangeSignal signal_ GUARDED_BY(mutex_);

  sqlite::Statement keyExists_ GUARDED_BY(mutex_), findChild_ GUARDED_BY(mutex_), insertKey_ GUARDED_BY(mutex_),
      queryValue_ GUARDED_BY(mutex_), upsertValue_ GUARDED_BY(mutex_), deleteValue_ GUARDED_BY(mutex_),
      logChange_ GUARDED_BY(mutex_), pruneChanges_ GUARDED_BY(mutex_), enumKey_ GUARDED_BY(mutex_),
      enumKeyAfter_ GUARDED_BY(mutex_), enumValue_ GUARDED_BY(mutex_),
      enumValueAfter_ GUARDED_BY(mutex_), keyInfo_ GUARDED_BY(mutex_), lastChange_ GUARDED_BY(mutex_),
      keyChanged_ GUARDED_BY(mutex_), markChanged_ GUARDED_BY(mutex_);

  std::unique_ptr<Notifier> notifier_ GUARDED_BY(mutex_);

  // Each statement above and its text, prepared on every connection made.
  struct PreparedStatement {
    sqlite::Statement Store::*statement;
    const char* sql;
  };
  static const PreparedStatement kStatements[];
};

// Splits a sub-key path at "\" into its names, skipping empty ones (so a
// leading "\" is ignored).
std::vector<std::u16string_view> SplitKeyPath(std::u16string_view subKey);

std::u16string JoinKeyPath(std::u16string_view parent, std::u16string_view name);

}  // namespace ce::registry
