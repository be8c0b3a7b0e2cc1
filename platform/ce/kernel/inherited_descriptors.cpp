#include "platform/ce/kernel/inherited_descriptors.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/ce/files/decimal_name.h"

namespace ce {
namespace {

constexpr int kFirstInherited = STDERR_FILENO + 1;

}  // namespace

#if defined(__GLIBC__) && defined(__GLIBC_MINOR__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))

// The started program closes them itself, so a descriptor another thread of
// the starter opens meanwhile is closed too.
int CloseInheritedDescriptors(posix_spawn_file_actions_t* actions) {
  return posix_spawn_file_actions_addclosefrom_np(actions, kFirstInherited);
}

#else

// Without closefrom among the spawn actions: each descriptor open now,
// as /proc lists them. Closing one that is gone by then is no failure.
int CloseInheritedDescriptors(posix_spawn_file_actions_t* actions) {
  DIR* const listing = opendir("/proc/self/fd");
  if (listing == nullptr) return errno;
  int error = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::optional<int> fd = DecimalOf<int>(entry->d_name);
    if (!fd || *fd < kFirstInherited || *fd == dirfd(listing)) continue;
    error = posix_spawn_file_actions_addclose(actions, *fd);
    if (error != 0) break;
  }
  closedir(listing);
  return error;
}

#endif

}  // namespace ce
