// A shell started for a benchmark on a fresh sample device of its own, with
// its log read as it comes; the device and the shell go with the object.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/logged_program.h"

namespace velora::bench {

class BenchShell {
 public:
  BenchShell();
  ~BenchShell();
  BenchShell(const BenchShell&) = delete;
  BenchShell& operator=(const BenchShell&) = delete;

  // Makes the shell's sample device without starting it, so that a bench can
  // change the device first; Start does it when it was not done.
  bool Prepare();
  // Starts the shell and waits until its log names `line`.
  bool Start(const std::string& line);
  // Waits until the log names `line` again after everything read so far.
  bool WaitForLog(const std::string& line, std::chrono::seconds timeout = std::chrono::seconds(30)) {
    return shell_.WaitForLog(line, timeout);
  }
  // From now on the log is read and dropped on a thread of its own.
  void DrainLog() { shell_.DrainLog(); }
  // velora-device with these words, on this shell's device.
  int Device(std::vector<std::string> words) const;

  pid_t pid() const { return shell_.pid(); }
  // Voluntary context switches of all the shell's threads, each at the last
  // figure read of it: a thread that has ended since it was read keeps its
  // count, so that the figure never goes back. (A thread that starts and ends
  // between two readings is not seen.)
  long WakeUps() const;
  // User and system CPU time of the whole process.
  std::chrono::microseconds CpuTime() const;
  // Resident memory in kilobytes.
  long ResidentKb() const;
  // The shared libraries mapped into the process, each counted once.
  long MappedLibraries() const;

 private:
  std::filesystem::path folder_;
  std::string root_;
  bool prepared_ = false;
  LoggedProgram shell_;
  // The last figure read of each thread, by "TID START-TIME".
  mutable std::map<std::string, long> threadWakeUps_;
};

}  // namespace velora::bench
