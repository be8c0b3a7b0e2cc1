// Which pid namespace this process runs in: the inode of /proc/self/ns/pid,
// the same for every process of one namespace. A pid means one process only
// within its namespace; a process in a container, or under
// `unshare -p --mount-proc`, that shares the device root counts its pids
// apart from the programs outside.
#pragma once

#include <cstdint>

namespace ce {

// The namespace, read once (a forked child reads its own); 0 where it cannot
// be read: without a /proc, or under a /proc of another namespace (where
// /proc/self names no process of this one). A process of namespace 0 is one
// of its own: it judges no other process by its pid, and none judges it by
// its pid (private_folder_writers.h).
uint64_t OwnPidNamespace();

}  // namespace ce
