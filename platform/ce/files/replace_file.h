// Writing a file of the device root whole: readers see the old content or
// the new, never a part.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace ce {

// Writes the bytes to a new file beside `path` (named after it, with a unique
// suffix) and renames it over `path`; the temporary file is removed on
// failure. The file is private (0600), as every file of the device root is,
// unless `mode` says otherwise. Answers 0 or the errno of the step that
// failed (ENOENT for a path without a file name).
int ReplaceFileContents(const std::filesystem::path& path, std::span<const uint8_t> bytes, mode_t mode = 0600);

// Makes `path` with the bytes, written beside it first (the temporary named
// after this process, writer_temporaries.h) and linked into place,
// unless something is there already (EEXIST): of processes that make the same
// file at once, exactly one does, and nobody sees it half written. Answers 0
// or the errno of the step that failed.
int CreateFileWhole(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// The bytes of a regular file of this user, read at most `limit` bytes long;
// nullopt for anything else (none there, a link, another user's, longer),
// since run/ may hold what others' programs put there. `error`, when given,
// gets 0 or why not: the errno of the step that failed (ENOENT for none there,
// ELOOP for a link, EMFILE ...), EISDIR or EINVAL for no regular file, EPERM
// for another user's, EFBIG for a longer one.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, size_t limit,
                                                  int* error = nullptr);

}  // namespace ce
