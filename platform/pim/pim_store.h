// Where the contact store keeps the phone's items: pim.db on the device root
// (SQLite, WAL; made empty when missing), with the items, their properties,
// the named properties and the change log every process follows. One store
// per process and device root; every call is safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/registry/change_signal.h"
#include "platform/ce/sqlite_connection.h"
#include "platform/pim/pim_types.h"
#include "platform/pim/restriction.h"

namespace pim {

// What the change log says happened to an item; the message posted for it is
// PIM_ITEM_CREATED_LOCAL plus this, plus 5 when another process did it.
enum class ChangeKind : int { Created = 0, Deleted = 1, Changed = 2 };

// A property as an item holds it until it is saved.
struct PendingValue {
  PropertyData value;
  std::vector<uint8_t> bytes;  // a stream property's contents
  bool remove = false;
};

class PimStore {
 public:
  // The store of the device root in force, opened on first use and anew when
  // the root changes; null when pim.db cannot be opened, with the thread's
  // last error saying why (openError()).
  static std::shared_ptr<PimStore> Current();

  explicit PimStore(const std::filesystem::path& deviceRoot);
  PimStore(const PimStore&) = delete;
  PimStore& operator=(const PimStore&) = delete;

  bool ok() const { return ok_; }
  // Why pim.db could not be opened (sqlite_errors.h): the disk, the
  // descriptors, a damaged file; ERROR_SUCCESS when ok.
  DWORD openError() const { return openError_; }
  const std::filesystem::path& file() const { return file_; }
  // Marks this process's changes in the log, so that followers tell their
  // own process's changes from the others'.
  int64_t origin() const { return origin_; }

  // S_OK when the item is there, E_INVALIDARG when it is not, and the
  // failure with its reason when the store cannot be read.
  HRESULT Exists(int32_t oid) EXCLUDES(mutex_);
  // Whether every item is of `folder` (true for none at all, false when
  // the store cannot say): then a read need not check each item's folder.
  bool HoldsOnlyFolder(int folder) EXCLUDES(mutex_);
  // The stored values of `ids`, not-found flagged where there is none;
  // E_INVALIDARG when the item is gone.
  HRESULT ReadProps(int32_t oid, std::span<const CEPROPID> ids, std::vector<CEPROPVAL>* out) EXCLUDES(mutex_);
  // A stream property's bytes; E_FAIL when it has none.
  HRESULT ReadStream(int32_t oid, CEPROPID id, std::vector<uint8_t>* bytes) EXCLUDES(mutex_);
  // Writes the values in one transaction and logs the change; *oid 0 makes a
  // new item in `folder` and answers its identifier. E_INVALIDARG when the
  // item is gone, E_FAIL when the identifiers of 32 bits are used up or the
  // database refuses.
  HRESULT SaveItem(int32_t* oid, int folder, const std::map<CEPROPID, PendingValue>& values) EXCLUDES(mutex_);
  // New items in `folder`, all in one transaction (a sync, a generator).
  HRESULT AddItems(int folder, std::span<const std::map<CEPROPID, PendingValue>> items) EXCLUDES(mutex_);
  HRESULT DeleteItem(int32_t oid) EXCLUDES(mutex_);
  // The identifier of a named property, the same in every process for names
  // equal but for case; made with the given type when `flags` has PIM_CREATE.
  HRESULT IdFromName(std::u16string_view name, DWORD flags, CEPROPID* id) EXCLUDES(mutex_);

  // Runs a read of the items with `values` bound to its parameters in order,
  // `row` called for each result row; E_FAIL when SQLite refuses it.
  HRESULT Query(const std::string& sql, std::span<const BoundValue> values,
                const std::function<void(const ce::sqlite::Statement&)>& row) EXCLUDES(mutex_);
  // How SQLite means to answer that read: its plan's lines.
  std::vector<std::string> QueryPlan(const std::string& sql, std::span<const BoundValue> values) EXCLUDES(mutex_);
  // The lowest identifier whose phone numbers hold one matching `number`
  // (NumberKey) and that number's property; E_FAIL when none does.
  HRESULT FindByNumber(std::u16string_view number, int32_t* oid, CEPROPID* matched) EXCLUDES(mutex_);
  // The contact chooser's next answer: a contact and the property picked
  // (0 for none), or oid 0 for a cancel. TakeChoice answers S_FALSE when
  // nothing is queued, and takes what was.
  HRESULT QueueChoice(int32_t oid, CEPROPID id) EXCLUDES(mutex_);
  HRESULT TakeChoice(int32_t* oid, CEPROPID* id) EXCLUDES(mutex_);

 private:
  HRESULT ItemExists(int32_t oid) REQUIRES(mutex_);
  ce::sqlite::Statement& PrepareBound(const std::string& sql, std::span<const BoundValue> values) REQUIRES(mutex_);
  HRESULT WriteItem(int32_t* oid, int folder, const std::map<CEPROPID, PendingValue>& values) REQUIRES(mutex_);
  // The failure of a read or a write the database refused, with its reason:
  // the disk, read-only media, a lock another holds, a damaged file.
  HRESULT Refused() REQUIRES(mutex_);
  bool LogChange(int32_t oid, int folder, ChangeKind kind) REQUIRES(mutex_);
  bool LogAndCommit(ce::sqlite::WriteTransaction& transaction, int32_t oid, int folder, ChangeKind kind)
      REQUIRES(mutex_);

  std::filesystem::path file_;
  bool ok_ = false;
  DWORD openError_ = 0;
  int64_t origin_ = 0;
  // The connection and its statements: one call at a time.
  ce::Mutex mutex_;
  ce::sqlite::Connection db_ GUARDED_BY(mutex_);
  ce::registry::ChangeSignal signal_ GUARDED_BY(mutex_);
  ce::sqlite::Statement itemExists_ GUARDED_BY(mutex_), readProp_ GUARDED_BY(mutex_), readItem_ GUARDED_BY(mutex_),
      folderRange_ GUARDED_BY(mutex_), insertItem_ GUARDED_BY(mutex_), upsertProp_ GUARDED_BY(mutex_),
      deleteProp_ GUARDED_BY(mutex_), deleteItem_ GUARDED_BY(mutex_), deleteProps_ GUARDED_BY(mutex_),
      logChange_ GUARDED_BY(mutex_), pruneChanges_ GUARDED_BY(mutex_), findName_ GUARDED_BY(mutex_),
      insertName_ GUARDED_BY(mutex_);
};

}  // namespace pim
