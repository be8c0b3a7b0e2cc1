// A program of build/bin started for a benchmark with its standard error on a
// pipe, read as it comes, so that a bench can time it to a line of its log.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velora::bench {

// Runs a program of build/bin and answers its exit status (-1 when it could
// not be run or did not exit).
int RunProgram(const std::vector<std::string>& words);

class LoggedProgram {
 public:
  LoggedProgram() = default;
  // Waits for the program's end (its owner has ended it) and closes the log.
  ~LoggedProgram();
  LoggedProgram(const LoggedProgram&) = delete;
  LoggedProgram& operator=(const LoggedProgram&) = delete;

  // Starts build/bin/<words[0]> with the other words as its arguments.
  bool Start(std::vector<std::string> words);
  // Waits until the log names `line` after everything read so far.
  bool WaitForLog(const std::string& line, std::chrono::seconds timeout = std::chrono::seconds(30));
  // From now on the log is read and dropped on a thread of its own.
  void DrainLog();
  // Waits for the program's end, once; later calls do nothing.
  void Reap();

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int log_ = -1;
  std::string unread_;
  std::thread drain_;
};

}  // namespace velora::bench
