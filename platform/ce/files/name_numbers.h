// Names numbered once for a whole device root, in run/FOLDER. A name's
// number is a file of its own there, written whole and linked into place, so
// that of processes that number a new name at once the first to link wins
// and the others read its number; a number's file names its name. Numbers
// come from a counter in shared words (shared_words.h). So no process waits
// on another, and one stopped at any instant costs at most the number it had
// taken: a name keeps its number and no number is given twice. A name's file
// found damaged leaves the name the number its number's file gives it, and a
// counter cut or lost goes on past every number with a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/types.h"

namespace ce {

class NameNumbers {
 public:
  // Numbers 0 to `limit` - 1.
  NameNumbers(std::string folder, uint64_t limit) : folder_(std::move(folder)), limit_(limit) {}

  // The name's number, the next one for a new name (names are compared
  // exactly); nullopt with `error`: ERROR_NOT_ENOUGH_MEMORY once every number
  // is given, ERROR_PATH_NOT_FOUND without a private run/ (missing, or open
  // to other users), ERROR_DISK_FULL when run/ is full and
  // ERROR_WRITE_PROTECT when it is read-only (for the folder or a file),
  // ERROR_ACCESS_DENIED when run/ cannot hold the folder otherwise,
  // ERROR_CANTWRITE when a file cannot be written otherwise. The first numbering of a process and device root
  // removes the temporaries writers that have ended left in the folder.
  std::optional<uint64_t> NumberOf(std::u16string_view name, DWORD* error);
  // The name with that number; nullopt for a number no name was given.
  std::optional<std::u16string> NameOf(uint64_t number);

 private:
  // What this process has learnt already, of the device root in force: a
  // name's number never changes.
  void ForgetOtherRoots() REQUIRES(mutex_);

  const std::string folder_;
  const uint64_t limit_;
  Mutex mutex_;  // guards the rest: any thread numbers names
  uint64_t generation_ GUARDED_BY(mutex_) = 0;
  std::unordered_map<std::u16string, uint64_t> numbers_ GUARDED_BY(mutex_);
  std::unordered_map<uint64_t, std::u16string> names_ GUARDED_BY(mutex_);
  // Whether this process numbered a name of the device root in force yet.
  bool swept_ GUARDED_BY(mutex_) = false;
};

}  // namespace ce
