// Takes a file system's room away, as a phone's storage fills up: one file
// in a folder of it grows until only `bytesLeft` are free to its user, to
// the last byte when 0.
#pragma once

#include <cstddef>
#include <filesystem>

namespace velora::testing {

void FillFolderLeaving(const std::filesystem::path& folder, size_t bytesLeft);
// Gives the room back.
void FreeFilledFolder(const std::filesystem::path& folder);

}  // namespace velora::testing
