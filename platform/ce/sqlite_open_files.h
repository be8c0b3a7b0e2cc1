// The database files this process has open, each known by its device and
// inode (a read-only view of a folder shows the very files of the folder).
// Closing any descriptor of a file drops every POSIX lock the process holds
// on it, the locks of all its SQLite connections included: a descriptor the
// process opens beside SQLite is therefore closed only once no connection of
// the process has that file open any more.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace ce::sqlite {

// A database file counted as open for as long as this lives.
class OpenFile {
 public:
  OpenFile() = default;
  // Counts the file at `file` (a connection's, counted before SQLite opens
  // it, so that no descriptor is closed under the locks it takes); nothing
  // when the file cannot be looked at.
  explicit OpenFile(const std::filesystem::path& file);
  // Counts the file `descriptor` has open, and takes the descriptor: it is
  // closed when this ends and the file's last count with it.
  explicit OpenFile(int descriptor);
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  // The descriptor taken; -1 for none.
  int descriptor() const { return descriptor_; }

 private:
  void Count(dev_t device, ino_t inode);
  void Leave();

  bool counted_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int descriptor_ = -1;
};

}  // namespace ce::sqlite
