// What /proc tells of another running process: its status fields, the files
// it has open (and its limit of them), the most threads it had over a stretch of time, the CPU time
// it has used.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velora::testing {

// A field of /proc/PID/status in its own unit (kB for memory); none when the
// process is gone.
std::optional<long> StatusField(pid_t pid, const std::string& name);

// The signals sent to the whole process and not yet taken, a bit each
// (signal N is bit N - 1); 0 when it is gone.
uint64_t PendingSignals(pid_t pid);

// Whether the process is stopped by a signal (SIGSTOP, Ctrl-Z).
bool IsStopped(pid_t pid);

// Whether the process holds a descriptor of `file` open now; false when it
// is gone.
bool HasFileOpen(pid_t pid, const std::filesystem::path& file);

// The running processes whose command line holds every one of `words` (a
// program's name, a device root ...), for a program a test did not start
// itself; a process that has ended and awaits its parent is not counted.
std::vector<pid_t> ProcessesWith(const std::vector<std::string>& words);

// Lowers the process's soft limit of descriptors to the lowest number it has
// free, so that every descriptor it opens from now on fails with EMFILE;
// answers the soft limit it had, none when that cannot be done.
std::optional<rlim_t> LeaveNoDescriptorFree(pid_t pid);
// Sets the process's soft limit of descriptors back; false when it cannot.
bool GiveDescriptorsBack(pid_t pid, rlim_t softLimit);

// User and system time the process has run so far; none when it is gone.
std::optional<std::chrono::milliseconds> CpuTime(pid_t pid);

// The threads of a process that have not begun to exit (their kernel task
// lacks PF_EXITING); none when it is gone. Unlike the status field
// "Threads", it leaves out a thread already joined whose task the kernel has
// yet to take away, which a loaded machine can take a while over.
std::optional<long> LiveThreads(pid_t pid);

// The highest count of live threads of a process, read over and over until
// stopped.
class ThreadPeak {
 public:
  explicit ThreadPeak(pid_t pid);
  ~ThreadPeak();
  ThreadPeak(const ThreadPeak&) = delete;
  ThreadPeak& operator=(const ThreadPeak&) = delete;

  long Stop();

 private:
  std::atomic<bool> stop_ = false;
  std::atomic<long> peak_ = 0;
  std::thread reader_;
};

}  // namespace velora::testing
