// Opening a file of run/, where anything may have been put in place of what a
// program wrote there: a link to a file elsewhere, a FIFO whose open or read
// would wait for a writer that never comes, a folder, a device, another
// user's file. A file is used only once it is known to be a regular file of
// this user.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace ce {

// Opens `path` with `flags` (and `mode` when it creates), never following a
// link, never waiting, closed on exec; the descriptor of a regular file of
// this user, or -1 with errno: ENOENT for none there, ELOOP for a link,
// EISDIR for a folder, EINVAL for anything else that is no regular file,
// EPERM for another user's, EMFILE ... for the open that failed.
int OpenRegularFile(const std::filesystem::path& path, int flags, mode_t mode = 0);

}  // namespace ce
