// What a program started for the device keeps of its starter's descriptors:
// standard input, output and error, nothing more. A companion outlives its
// starter, so whatever else it kept open would stay open for as long as it
// runs: a script's pipe that `$(...)` reads to its end, the shell's
// listener or databases.
#pragma once

#include <spawn.h>

namespace ce {

// Adds to `actions`, after what they do to descriptors 0 to 2, the closing
// of every descriptor above them in the started program. 0 or an errno.
int CloseInheritedDescriptors(posix_spawn_file_actions_t* actions);

}  // namespace ce
