// Whether a file lies where no program can write it: on a read-only mount,
// such as a device root mounted read-only or a card whose switch is set. What
// is stored there can still be read, but only by reading without a write of
// any kind: no lock file, no log index, no file made beside it.
#pragma once

#include <filesystem>

namespace ce {

// True when the folder that holds `file` is on a read-only mount; false when
// it is writable or cannot be asked.
bool OnReadOnlyMedia(const std::filesystem::path& file);

}  // namespace ce
