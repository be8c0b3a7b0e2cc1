// The registry's storage: keys, values and the change log in registry.db.
// One store per process and device root; every call is safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ce/annotated_mutex.h"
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

struct EnumeratedValue {
  std::u16string name;
  Value value;
};

struct KeyInfo {
  DWORD subKeys = 0;
  DWORD maxSubKeyLength = 0;
  DWORD values = 0;
  DWORD maxValueNameLength = 0;
  DWORD maxValueLength = 0;
};

// Where the last enumeration of a key's sub-keys or values stood, valid for
// one state of the registry: the newest change's sequence number when it was
// read. Asking for the next index then seeks past this name instead of
// counting from the first one.
struct EnumCursor {
  int64_t change = -1;  // -1: none
  DWORD index = 0;
  std::string name;  // as stored, byte for byte
};

// What the store keeps of a key it listed recently, each part with the state
// of the registry it holds for.
struct KeyMemo {
  int64_t id = 0;
  uint64_t lastUse = 0;
  EnumCursor subKeys;
  EnumCursor values;
  int64_t infoChange = -1;  // -1: none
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

  bool ok() const { return ok_; }

  // Handles: the predefined roots and the keys opened through this store.
  LONG Resolve(HKEY key, KeyRef* out);
  HKEY AddHandle(KeyRef ref);
  LONG CloseHandle(HKEY key);

  LONG Open(const KeyRef& from, std::u16string_view subKey, KeyRef* out);
  LONG Create(const KeyRef& from, std::u16string_view subKey, KeyRef* out, bool* created);
  LONG DeleteKey(const KeyRef& from, std::u16string_view subKey);

  LONG QueryValue(const KeyRef& key, std::u16string_view name, Value* out);
  LONG SetValue(const KeyRef& key, std::u16string_view name, DWORD type, const BYTE* data, DWORD size);
  LONG DeleteValue(const KeyRef& key, std::u16string_view name);

  LONG EnumKey(const KeyRef& key, DWORD index, std::u16string* name);
  LONG EnumValue(const KeyRef& key, DWORD index, EnumeratedValue* out);
  LONG QueryInfo(const KeyRef& key, KeyInfo* out);
  LONG Flush();

  // Change notifications: a watch reports every change after the moment it is
  // added, on the notifier's thread.
  LONG Watch(const KeyRef& parent, std::u16string_view subKey, const char16_t* valueName, ChangeCallback callback,
             uint64_t* watchId);
  // Waits for the watch's callback in flight, which may call into the store.
  LONG CloseWatch(uint64_t watchId) EXCLUDES(mutex_);

 private:
  bool KeyExists(int64_t id) REQUIRES(mutex_);
  LONG FindChild(int64_t parent, std::u16string_view name, int64_t* id, std::u16string* storedName) REQUIRES(mutex_);
  bool LogChange(Root root, std::u16string_view path, std::u16string_view name, ChangeKind kind, DWORD type,
                 std::span<const uint8_t> data) REQUIRES(mutex_);
  // Ends every write: prunes the change log, commits, and tells this
  // process's notifier and every other process's; false when the commit failed.
  bool CommitWrite(sqlite::WriteTransaction& transaction) REQUIRES(mutex_);
  LONG DeleteSubtree(const KeyRef& top) REQUIRES(mutex_);
  int64_t LastChange() REQUIRES(mutex_);
  KeyMemo& Memo(int64_t id) REQUIRES(mutex_);
  LONG StepToIndex(int64_t id, DWORD index, EnumCursor& cursor, sqlite::Statement& atOffset, sqlite::Statement& after,
                   sqlite::Statement** row) REQUIRES(mutex_);

  // The connection and its statements, the open handles and the notifier:
  // one SQLite connection serves every thread of the process, one call at a
  // time.
  Mutex mutex_;
  std::filesystem::path file_;
  sqlite::Connection db_ GUARDED_BY(mutex_);
  bool ok_ = false;
  // Every commit is synced as it returns, so a flush adds nothing.
  bool durableCommits_ = false;
  uintptr_t nextHandle_ GUARDED_BY(mutex_) = 0x1000;
  std::unordered_map<uintptr_t, KeyRef> handles_ GUARDED_BY(mutex_);
  // A few keys, the least recently used making room: enough for a walk down
  // a tree to find its parents' cursors when it comes back up.
  std::vector<KeyMemo> memos_ GUARDED_BY(mutex_);
  uint64_t memoClock_ GUARDED_BY(mutex_) = 0;

  sqlite::Statement keyExists_ GUARDED_BY(mutex_), findChild_ GUARDED_BY(mutex_), insertKey_ GUARDED_BY(mutex_),
      queryValue_ GUARDED_BY(mutex_), upsertValue_ GUARDED_BY(mutex_), deleteValue_ GUARDED_BY(mutex_),
      logChange_ GUARDED_BY(mutex_), pruneChanges_ GUARDED_BY(mutex_), enumKey_ GUARDED_BY(mutex_),
      enumKeyAfter_ GUARDED_BY(mutex_), enumValue_ GUARDED_BY(mutex_),
      enumValueAfter_ GUARDED_BY(mutex_), keyInfo_ GUARDED_BY(mutex_), lastChange_ GUARDED_BY(mutex_);

  std::unique_ptr<Notifier> notifier_ GUARDED_BY(mutex_);
};

// Splits a sub-key path at "\" into its names, skipping empty ones (so a
// leading "\" is ignored).
std::vector<std::u16string_view> SplitKeyPath(std::u16string_view subKey);

std::u16string JoinKeyPath(std::u16string_view parent, std::u16string_view name);

}  // namespace ce::registry
