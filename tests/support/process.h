// Real companion processes for tests: the project's own programs run with an
// argument vector (no shell) on the test's device root.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_deadline.h"

namespace velora::testing {

// build/bin/<name>
std::string ProgramPath(const std::string& name);

// velora-device's words for the given device root: its path, --device ROOT, then `words`.
std::vector<std::string> DeviceToolCommand(const std::filesystem::path& root, std::vector<std::string> words);

struct ProcessResult {
  int exitCode = -1;  // the exit status, or 128 + signal
  std::string out;
  std::string err;
};

// A started program whose standard output and error are collected.
class ChildProcess {
 public:
  // argv[0] is the program's path; env entries ("NAME=value") are added to the
  // test's own environment.
  explicit ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the end (killing the process after the timeout) and answers all it wrote.
  ProcessResult Wait(std::chrono::milliseconds timeout = TestDeadline());
  // Waits until the process has written `text` on its standard output;
  // false when it ends or the timeout passes first.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = TestDeadline());
  // The same on its standard error; with `from`, only what it wrote from
  // that offset on counts.
  bool WaitForErrorOutput(const std::string& text, std::chrono::milliseconds timeout = TestDeadline(), size_t from = 0);
  // Waits until the process has taken the signal sent to it (it is no longer
  // pending), so that another one of its kind is not merged with it; false
  // when the process ends or the timeout passes first.
  bool WaitForSignalTaken(int signal, std::chrono::milliseconds timeout = TestDeadline());
  // What the process wrote on its standard output and error so far.
  const std::string& Output() const { return result_.out; }
  const std::string& ErrorOutput() const { return result_.err; }
  // Whether the process is still running now.
  bool Running();
  void Kill(int signal);

 private:
  void Drain(int timeoutMs);
  bool WaitFor(const std::string& collected, const int& fd, const std::string& text, std::chrono::milliseconds timeout,
               size_t from);

  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  ProcessResult result_;
};

// The argument vector that runs `argv` with no more than `limit` descriptors,
// through /bin/sh. Descriptors the test runner left open (a build tool's job
// pipes) would take those below the limit: they are closed first.
std::vector<std::string> WithDescriptorLimit(int limit, const std::vector<std::string>& argv);

// Runs a program to its end.
ProcessResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                         std::chrono::milliseconds timeout = TestDeadline());

}  // namespace velora::testing
