// Delivers registry changes to this process's watches: one thread follows the
// change log that every process appends to, and calls each matching watch in
// write order. The thread sleeps until something is written: this process's
// writes wake it directly, other processes' through the change signal
// (change_signal.h). Only where inotify is missing does it look on its own,
// every 50 ms.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/registry/change_signal.h"
#include "platform/ce/registry/reader_marks.h"
#include "platform/ce/registry/registry_change.h"
#include "platform/ce/sqlite_connection.h"

namespace ce::registry {

// What a watch follows: one value, or (without a value name) the key itself
// and every value directly under it. Names are folded to lower-case ASCII.
struct WatchTarget {
  Root root = Root::LocalMachine;
  std::u16string foldedPath;
  std::optional<std::u16string> foldedValueName;

  // The change's key path and value name come folded, once for all watches.
  bool Matches(const Change& change, const std::u16string& changePath, const std::u16string& changeName) const;
};

class Notifier {
 public:
  explicit Notifier(const std::filesystem::path& databaseFile);
  ~Notifier();
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  bool ok() const { return ok_; }
  // Why it could not follow the log (sqlite_errors.h); ERROR_SUCCESS when ok.
  DWORD error() const { return error_; }

  // The watch sees changes after `afterSequence`; answers its id.
  uint64_t Add(WatchTarget target, int64_t afterSequence, ChangeCallback callback);
  // Once this returns, the watch's callback does not run again; a call in
  // flight on the notifier thread is waited for, unless it is the caller.
  bool Close(uint64_t id);
  // Tells the thread that this process wrote something.
  void Wake();

 private:
  struct Watch {
    uint64_t id;
    WatchTarget target;
    int64_t afterSequence;
    ChangeCallback callback;
    bool closed = false;  // under the notifier's mutex
  };

  void Run();
  void ReadChanges();
  void Deliver(const Change& change);

  std::filesystem::path file_;
  sqlite::Connection db_;
  sqlite::Statement readChanges_;
  bool ok_ = false;
  DWORD error_ = 0;
  int wakeFd_ = -1;
  ChangeSignalWatch signal_;
  // Published before the log's end is read; advanced after each delivery.
  ReaderMark mark_;
  int64_t lastSequence_ = 0;

  // The watches and their closed marks, the callback in flight and the stop
  // request; never held while a callback runs.
  Mutex mutex_;
  std::condition_variable_any callbackDone_;
  std::map<uint64_t, std::shared_ptr<Watch>> watches_ GUARDED_BY(mutex_);
  uint64_t nextId_ GUARDED_BY(mutex_) = 1;
  const Watch* inFlight_ GUARDED_BY(mutex_) = nullptr;
  bool stop_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace ce::registry
