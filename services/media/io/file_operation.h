// Synchronous file utilities for scripts: existence, size, deleting and
// moving, all on CE paths inside the device's file system. A path that
// would leave it is refused like a failed operation.
#pragma once

#include <cstdint>

#include "foundation/strings/bstring.h"

namespace Velora::IO {

class FileOperation {
 public:
  // False only when the folder exists and the file in it does not: a
  // missing folder (or a path outside the device) is "path not found" on
  // the platform, which does not count as a missing file.
  bool FindFile(const Velora::string& path) const;
  // Removes an empty folder.
  bool DelDir(const Velora::string& path) const;
  // Deletes a file, read-only or not.
  bool DelFile(const Velora::string& path) const;
  // Renames the source onto the destination in one step, replacing it (a
  // read-only one too). A missing source answers false and leaves the
  // destination as it was.
  bool Move(const Velora::string& source, const Velora::string& destination) const;
  // The file's size (its low 32 bits); -1 when it cannot be opened as a
  // file, or when what opened has no size (a pipe). Writes why it failed
  // and then, once it opened, "File Size: N" to the console output.
  int32_t FileSize(const Velora::string& path) const;
};

}  // namespace Velora::IO
