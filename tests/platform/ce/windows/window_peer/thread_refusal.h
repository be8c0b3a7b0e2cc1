// Makes every new thread of the process fail to start while a flag file
// exists, as a process at its thread or memory limit finds: clone and clone3
// answer EAGAIN. The kernel asks a supervisor thread of this process about
// each (a seccomp filter with a user-space listener).
#pragma once

#include <string>

// Call before anything else starts a thread, from the thread whose later
// threads are to be refused; false when the system cannot do it.
bool RefuseThreadsWhile(const std::string& flagFile);
