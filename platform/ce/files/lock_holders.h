// Who holds a flock on a file, as /proc shows it, for a line that says why a
// lock could not be had: /proc/locks names the process that took each lock,
// and that process's descriptors (/proc/PID/fd, /proc/PID/fdinfo) show
// whether it holds it still. Only what they show is said, never a guess: a
// lock taken by a process that has ended (its descriptor left to a child)
// and a pid that a later process got prove nothing.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace ce {

// A process stopped (a debugger, Ctrl-Z: state T or t) that holds, through a
// descriptor of its own, a flock on the file at `file` (itself, not a link's
// target) that keeps out a shared lock, or with `exclusive` any lock; none
// where /proc shows none: no such holder, or a /proc that is missing,
// locked down or cannot be read, which costs only the words that would
// have named it.
std::optional<pid_t> StoppedFlockHolder(const std::filesystem::path& file, bool exclusive);

}  // namespace ce
