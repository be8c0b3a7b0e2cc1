// How a registry write reaches the notifiers of other processes: after every
// committed write the writer rewrites a small file beside the database
// ("registry.db-changes"), and each notifier sleeps on inotify for that file.
// The file is written only once the change is visible, so a notifier that
// wakes always finds it; the database's own files are no signal, since a
// commit becomes visible only after its last write to them.
#pragma once

#include <filesystem>

namespace ce::registry {

std::filesystem::path ChangeSignalFile(const std::filesystem::path& databaseFile);

// The writer's side, after each commit. The file is opened by its name each
// time, so that a file made anew (a reader makes a missing one) is the one
// written; the write itself is the signal.
void RaiseChangeSignal(const std::filesystem::path& databaseFile);

// The reader's side: an inotify descriptor that becomes readable when any
// process raises the signal. Drain it before reading the change log, so that
// a signal raised meanwhile wakes the next wait.
class ChangeSignalWatch {
 public:
  explicit ChangeSignalWatch(const std::filesystem::path& databaseFile);
  ~ChangeSignalWatch();
  ChangeSignalWatch(const ChangeSignalWatch&) = delete;
  ChangeSignalWatch& operator=(const ChangeSignalWatch&) = delete;

  bool ok() const { return fd_ >= 0 && watch_ >= 0; }
  int fd() const { return fd_; }
  // Reads the pending events; follows the file when it was replaced.
  void Drain();

 private:
  void Follow();

  std::filesystem::path file_;
  int fd_ = -1;
  int watch_ = -1;
};

}  // namespace ce::registry
