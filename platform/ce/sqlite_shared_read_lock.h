// A read lock on the bytes of a database file that SQLite's SHARED lock
// covers, held through a descriptor of its own as an open file description
// lock (F_OFD_SETLK): it conflicts with the locks SQLite takes in every
// process, this one included, and the close of another descriptor of the
// file does not drop it. While it is held, no connection takes the
// EXCLUSIVE lock under which a rollback-mode database is changed, or under
// which the last connection to a WAL-mode one folds the log into the file
// and removes it: the file and its log stay as they are. A writer that
// closes meanwhile leaves its log for the next connection to fold in.
#pragma once

#include <chrono>
#include <filesystem>

#include "platform/ce/sqlite_open_files.h"

namespace ce::sqlite {

class SharedReadLock {
 public:
  SharedReadLock() = default;
  // Opens `file` for reading and takes the lock, waiting up to `wait` while
  // a writer holds those bytes. Not held where the file cannot be opened or
  // locked, or the writer kept them for the whole wait.
  SharedReadLock(const std::filesystem::path& file, std::chrono::milliseconds wait);
  ~SharedReadLock();
  SharedReadLock(SharedReadLock&& other) noexcept;
  SharedReadLock& operator=(SharedReadLock&& other) noexcept;
  SharedReadLock(const SharedReadLock&) = delete;
  SharedReadLock& operator=(const SharedReadLock&) = delete;

  bool held() const { return held_; }
  // The file opened for reading, for what is read of it while the lock is
  // held (a second descriptor of its own would drop SQLite's locks when
  // closed); -1 when it could not be opened.
  int descriptor() const { return file_.descriptor(); }
  // Lets the bytes go, keeping the descriptor.
  void Release();

 private:
  OpenFile file_;
  bool held_ = false;
};

}  // namespace ce::sqlite
