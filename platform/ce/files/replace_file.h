// Replacing a file of the device root whole: readers see the old content or
// the new, never a part.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace ce {

// Writes the bytes to a new file beside `path` (named after it, with a unique
// suffix) and renames it over `path`; the temporary file is removed on
// failure. Answers 0 or the errno of the step that failed (ENOENT for a path
// without a file name).
int ReplaceFileContents(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace ce
