// A thread that wakes whenever any process raises a database's change signal
// and runs the caller's reader of the change log; where inotify is missing
// it looks on its own, every 50 ms. The followers of the stores' change logs
// share it.
#pragma once

#include <filesystem>
#include <functional>
#include <thread>

#include "platform/ce/registry/change_signal.h"
#include "platform/ce/types.h"

namespace ce::registry {

class ChangeSignalThread {
 public:
  ChangeSignalThread(const std::filesystem::path& databaseFile, std::function<void()> readChanges);
  // Stops the thread and waits for it; never from within `readChanges`.
  ~ChangeSignalThread();
  ChangeSignalThread(const ChangeSignalThread&) = delete;
  ChangeSignalThread& operator=(const ChangeSignalThread&) = delete;

  bool ok() const { return error_ == 0; }
  // Why it does not run: out of descriptors, or no thread to be had (as
  // ThreadShortage says); 0 while it runs.
  DWORD error() const { return error_; }
  bool OnThread() const { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void Run();

  std::function<void()> readChanges_;
  ChangeSignalWatch signal_;
  int stopFd_ = -1;
  DWORD error_ = 0;
  std::thread thread_;
};

}  // namespace ce::registry
