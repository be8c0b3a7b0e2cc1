// The phone's call log as pim.db holds it: one row per call, read newest
// first (latest start, then latest added). The phone library's handles and
// the CE database "clog.db" on "\pim.vol" both read this one table, in this
// one order. One table per process and device root; every call is safe from
// any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"
#include "platform/ce/sqlite_connection.h"
#include "platform/phone/call_log.h"

namespace phone {

class CallLogTable {
 public:
  // The table of the device root in force, opened on first use and anew when
  // the root changes; null when pim.db cannot be opened, with why as the
  // thread's last error (the full disk, the missing inodes).
  static std::shared_ptr<CallLogTable> Current();

  explicit CallLogTable(const std::filesystem::path& deviceRoot);
  CallLogTable(const CallLogTable&) = delete;
  CallLogTable& operator=(const CallLogTable&) = delete;

  bool ok() const { return ok_; }
  // Why the table could not be opened; ERROR_SUCCESS once it is.
  DWORD openError() const { return openError_; }

  // Every row's key, newest first; nullopt when the database refuses, with
  // why as the thread's last error.
  std::optional<std::vector<int64_t>> Keys() EXCLUDES(mutex_);
  // False when the row is gone (ERROR_FILE_NOT_FOUND as the thread's last
  // error) or the database refuses (why as the last error); cbSize is left
  // alone.
  bool Read(int64_t key, CALLLOGENTRY* entry) EXCLUDES(mutex_);
  // The new row's key; nullopt when the database refuses, with why as the
  // thread's last error (the full disk, the missing inodes).
  std::optional<int64_t> Add(const CALLLOGENTRY& entry) EXCLUDES(mutex_);
  // False when there was no such row (ERROR_FILE_NOT_FOUND as the thread's
  // last error) or the database refuses (why as the last error).
  bool Remove(int64_t key) EXCLUDES(mutex_);

 private:
  bool ok_ = false;
  DWORD openError_ = ERROR_GEN_FAILURE;
  // The connection and its statements: one call at a time.
  ce::Mutex mutex_;
  ce::sqlite::Connection db_ GUARDED_BY(mutex_);
  ce::sqlite::Statement keys_ GUARDED_BY(mutex_), read_ GUARDED_BY(mutex_), add_ GUARDED_BY(mutex_),
      remove_ GUARDED_BY(mutex_);
};

}  // namespace phone
