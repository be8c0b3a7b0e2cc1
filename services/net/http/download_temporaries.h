// The hidden temporary files a download writes beside its target before one
// takes the target's place: ".NAME.XXXXXX" for a target NAME, made private by
// mkstemp. A process killed mid-download leaves its file behind, and nothing
// else would ever remove it: the next download to the same target removes
// every such file that no download of this process is writing.
#pragma once

#include <filesystem>
#include <optional>

namespace Velora::Services::HTTP {

// Removes the stale temporary files of `target`, then makes a new empty one,
// in use until ReleaseDownloadTemporary; none when the folder takes no file.
std::optional<std::filesystem::path> MakeDownloadTemporary(const std::filesystem::path& target);

// The file is no longer written: it was removed or took the target's place.
void ReleaseDownloadTemporary(const std::filesystem::path& temporary);

}  // namespace Velora::Services::HTTP
