// How a registry write reaches the other processes: after every committed
// write the writer bumps a number in a small file beside the database
// ("registry.db-changes") and writes the file's signal byte. Each notifier
// sleeps on inotify for that file; each store reads the number, mapped shared,
// to tell without asking the database whether anything was written since it
// last looked. Both happen only once the change is visible, so whoever wakes
// or sees a new number finds it; the database's own files are no signal,
// since a commit becomes visible only after its last write to them.
#pragma once

#include <cstdint>
#include <filesystem>

namespace ce::registry {

std::filesystem::path ChangeSignalFile(const std::filesystem::path& databaseFile);

// The store's side: the file stays open and mapped for the store's life, as
// the database does.
class ChangeSignal {
 public:
  explicit ChangeSignal(const std::filesystem::path& databaseFile);
  ~ChangeSignal();
  ChangeSignal(const ChangeSignal&) = delete;
  ChangeSignal& operator=(const ChangeSignal&) = delete;

  // After each commit: a new number for every reader, then the byte that wakes
  // the notifiers (a write through the mapping raises no inotify event).
  void Raise();
  // Differs from any earlier answer once any process has committed a write
  // since. Without the file every answer differs, so that nothing is ever
  // taken as unchanged.
  uint64_t Count();

 private:
  int fd_ = -1;
  uint64_t* count_ = nullptr;  // in the shared mapping
  uint64_t unmappedCount_ = 0;
};

// The notifier's side: an inotify descriptor that becomes readable when any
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
