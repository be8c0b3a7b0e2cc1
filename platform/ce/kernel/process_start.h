// When a process started, as the kernel counts it (clock ticks since boot):
// with its id, it names one process for good, where an id alone may name a
// later process once the first has ended.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace ce {

struct ProcessStart {
  enum class State : uint8_t {
    kRunning,  // `start` is its start
    kEnded,    // no process has the id, or it has ended and only waits to be reaped
    kUnknown,  // it could not be looked at: `error` says why (EMFILE, ENOMEM ...)
  };
  State state = State::kUnknown;
  uint64_t start = 0;
  // Why it is unknown; for one that ended, what /proc said (ENOENT ...).
  int error = 0;
  // For one running: whether it is stopped (a debugger, Ctrl-Z: state T or
  // t).
  bool stopped = false;

  bool running() const { return state == State::kRunning; }
  bool ended() const { return state == State::kEnded; }
};

// What /proc tells of the process now. A reader short of descriptors or
// memory, or kept out of the entry (EACCES, EPERM), learns nothing
// (kUnknown), and must not take a running process for an ended one. Nor is
// kEnded for a missing entry proof where /proc hides what this user may not
// look at (hidepid=2): private_folder_writers.h asks the kernel then.
ProcessStart ReadProcessStart(pid_t pid);

// This process's start (/proc/self, so that a /proc of another pid namespace
// tells it too), read until it is once known (a process out of descriptors
// cannot read it yet); a forked child reads its own. While it is unknown,
// `error` gets why (the errno of the read: EMFILE, ENOENT without a /proc
// ...).
std::optional<uint64_t> OwnProcessStart(int* error = nullptr);

// Makes ReadProcessStart answer `read`'s answers (null: /proc's again), as a
// /proc that refuses or hides entries would, for tests.
void ReadProcessStartsThroughForTest(ProcessStart (*read)(pid_t));

}  // namespace ce
