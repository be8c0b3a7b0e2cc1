// Whole-file reads and replacing writes of picture files on the host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/ce/errors.h"

namespace imaging {

// HRESULT_FROM_WIN32 of ERROR_FILE_NOT_FOUND when the file is missing or not
// a regular file, of ERROR_ACCESS_DENIED when it may not be read.
HRESULT ReadHostFile(const std::filesystem::path& path, std::vector<uint8_t>& out);

// Writes the bytes to a new file in the same folder and renames it over
// `path`, so that the old file stays whole until the new one is complete.
// The temporary file is removed on failure, which answers HRESULT_FROM_WIN32
// of ERROR_DISK_FULL for a full disk, ERROR_WRITE_PROTECT for a read-only
// one, ERROR_ACCESS_DENIED for a folder that may not be written and
// ERROR_PATH_NOT_FOUND for a missing one.
HRESULT ReplaceHostFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace imaging
