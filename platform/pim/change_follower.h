// Brings the contact store's changes to a logged-on window: one thread
// follows the change log of pim.db, which every process appends to, and
// posts a message per change in commit order. It sleeps until a writer
// raises the change signal beside pim.db (as the registry's notifier does);
// only where inotify is missing does it look on its own, every 50 ms.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/ce/registry/change_signal_thread.h"
#include "platform/ce/registry/reader_marks.h"
#include "platform/ce/sqlite_connection.h"
#include "platform/ce/types.h"

namespace pim {

class ChangeFollower {
 public:
  // Follows the changes committed after it starts; `origin` marks the
  // changes of this process, which get the local messages.
  ChangeFollower(const std::filesystem::path& databaseFile, HWND window, int64_t origin);
  ~ChangeFollower();
  ChangeFollower(const ChangeFollower&) = delete;
  ChangeFollower& operator=(const ChangeFollower&) = delete;

  bool ok() const { return ok_; }
  // Why its thread does not run (change_signal_thread.h); 0 when it does or
  // the follower failed before it.
  DWORD threadError() const { return thread_ ? thread_->error() : 0; }
  // PIMFOLDERNOTIFICATION_LOCAL and _REMOTE: which changes are posted.
  void SetNotifications(DWORD mask) { mask_.store(mask, std::memory_order_relaxed); }

 private:
  void ReadChanges();

  HWND window_;
  int64_t origin_;
  std::atomic<DWORD> mask_{0};
  ce::sqlite::Connection db_;  // the thread's own
  ce::sqlite::Statement readChanges_;
  // Published before the log's end is read; advanced after each batch.
  ce::registry::ReaderMark mark_;
  int64_t lastSequence_ = 0;
  bool ok_ = false;
  std::optional<ce::registry::ChangeSignalThread> thread_;  // last: stops before the rest goes
};

}  // namespace pim
