// Opening a file of run/, where anything may have been put in place of what a
// program wrote there: a link to a file elsewhere, a FIFO whose open or read
// would wait for a writer that never comes, a folder, a device, another
// user's file. A file is used only once it is known to be a regular file of
// this user.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace ce {

// Opens `path` with `flags` (and `mode` when it creates), never following a
// link, never waiting, closed on exec; the descriptor of a regular file of
// this user, or -1 with errno: ENOENT for none there, ELOOP for a link,
// EISDIR for a folder, EINVAL for anything else that is no regular file,
// EPERM for another user's, EMFILE ... for the open that failed.
int OpenRegularFile(const std::filesystem::path& path, int flags, mode_t mode = 0);

// Why OpenRegularFile refused `path` with `error`, in words for a line that
// name what stands there as lstat shows it now: "it is a link" (to a file
// or to nothing), "it is a folder", "it is a FIFO", "it is a socket", "it is
// a device", "it is another user's file". Empty for any other error, and
// where lstat finds this user's regular file there or cannot look (a loop
// of links above it, a folder it may not search): the errno's own words
// then say why.
std::string RefusedFileReason(const std::filesystem::path& path, int error);

// Everything of the file `fd` has open from its offset on; nullopt with the
// errno of the read that failed on `error`.
std::optional<std::string> ReadToEnd(int fd, int* error);

}  // namespace ce
