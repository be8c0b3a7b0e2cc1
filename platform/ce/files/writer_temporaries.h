// The temporaries CreateFileWhole writes beside a file before linking it
// into place are named after their writer, NAME.WRITER.XXXXXX (WRITER:
// PID-START-NAMESPACE, private_folder_writers.h), so that one left by a
// writer killed before it linked can be told from one a running writer is
// about to link, and removed.
#pragma once

#include <filesystem>
#include <string>

namespace ce {

// The mkstemp template of a temporary beside `path`; NAME.XXXXXX, which no
// clean-up takes for this writer's, while this process's start cannot be read.
std::string WriterTemporaryTemplate(const std::filesystem::path& path);

// Removes the temporaries in `folder`, a folder private to this process's
// user, whose writer is known by its pid to have ended
// (private_folder_writers.h). Files whose names are not such a temporary's,
// and those of writers not known to have ended, are left: a writer of
// another pid namespace, or whose start is kept from this one, may be one
// without windows, which has no socket to ask.
void RemoveEndedWritersTemporaries(const std::filesystem::path& folder);

}  // namespace ce
