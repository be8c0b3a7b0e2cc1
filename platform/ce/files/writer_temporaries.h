// The temporaries CreateFileWhole writes beside a file before linking it
// into place are named after their writer, NAME.PID-START.XXXXXX (START:
// when the writer started, process_start.h), so that one left by a writer
// killed before it linked can be told from one a running writer is about to
// link, and removed.
#pragma once

#include <filesystem>
#include <string>

namespace ce {

// The mkstemp template of a temporary beside `path`; NAME.XXXXXX, which no
// clean-up takes for this writer's, while this process's start cannot be read.
std::string WriterTemporaryTemplate(const std::filesystem::path& path);

// Removes the temporaries in `folder` whose writer has ended (its id names no
// process, or one with another start). Files whose names are not such a
// temporary's, and those of writers that cannot be looked at, are left.
void RemoveEndedWritersTemporaries(const std::filesystem::path& folder);

}  // namespace ce
