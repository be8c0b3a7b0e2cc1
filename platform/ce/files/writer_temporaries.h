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

// Removes the temporaries in `folder`, a folder private to this process's
// user, whose writer has ended (its id names no process, one with another
// start, or another user's: private_folder_writers.h). Files whose names are not such a
// temporary's, and those of writers that cannot be looked at, are left.
void RemoveEndedWritersTemporaries(const std::filesystem::path& folder);

}  // namespace ce
