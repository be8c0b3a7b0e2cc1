/*
 * Spawns test programs with stdout and stderr captured through pipes and stdin from /dev/null. It
 * reads their output while waiting for text, a taken signal or their exit. Drain is the only
 * reader: every wait method calls it in a loop until its condition holds or its deadline passes.
 * Running reaps the child with waitpid, after which status_ holds its status. A ChildProcess
 * destroyed before its child was reaped kills and reaps it. RunProgram is the one-shot form:
 * spawn, then Wait.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/process_status.h"

extern char** environ;

namespace velora::testing {

std::string ProgramPath(const std::string& name) { return std::string(VELORA_BIN_DIR) + "/" + name; }

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int out[2], err[2];
  // Both pipes are close-on-exec, so the child keeps no copy of the read ends. The copies dup2
  // makes on 1 and 2 lack that flag, so those two survive the exec.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> envStrings;
  // The child gets the test's whole environment, with env's entries appended after it.
  for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
  envStrings.insert(envStrings.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  // args[0] is taken as a path and not searched for in PATH, so programs need ProgramPath or an
  // absolute path.
  const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Closing the write ends here lets the read ends reach end of stream once every process holding
  // the child's copies has closed them.
  close(out[1]);
  close(err[1]);
  outFd_ = out[0];
  errFd_ = err[0];
  if (rc != 0) {
    close(outFd_);
    close(errFd_);
    throw std::runtime_error("posix_spawn failed for " + argv[0]);
  }
}

std::vector<std::string> DeviceToolCommand(const std::filesystem::path& root, std::vector<std::string> words) {
  // For {"scene"} this gives {<bin>/velora-device, --device, <root>, scene}.
  words.insert(words.begin(), {ProgramPath("velora-device"), "--device", root.string()});
  return words;
}

ChildProcess::~ChildProcess() {
  // Killing and reaping here leaves no zombie behind.
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (outFd_ >= 0) close(outFd_);
  if (errFd_ >= 0) close(errFd_);
}

void ChildProcess::Drain(int timeoutMs) {
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  // With both pipes closed it still sleeps for the timeout, so callers' wait loops don't spin.
  if (outFd_ < 0 && errFd_ < 0) {
    if (timeoutMs > 0) usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return;
  }
  // poll ignores an fd of -1, so with one pipe closed the other is still watched.
  if (poll(fds, 2, timeoutMs) <= 0) return;
  char buffer[4096];
  for (int i = 0; i < 2; ++i) {
    // POLLHUP and POLLERR count too, so a closed pipe is read to end of stream and then closed
    // here.
    if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      (i == 0 ? result_.out : result_.err).append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      int& fd = i == 0 ? outFd_ : errFd_;
      close(fd);
      fd = -1;
    }
  }
}

bool ChildProcess::Running() {
  if (reaped_) return false;
  if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

void ChildProcess::Kill(int signal) {
  if (!reaped_) kill(pid_, signal);
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  return WaitFor(result_.out, outFd_, text, timeout, 0);
}

bool ChildProcess::WaitForErrorOutput(const std::string& text, std::chrono::milliseconds timeout, size_t from) {
  return WaitFor(result_.err, errFd_, text, timeout, from);
}

bool ChildProcess::WaitFor(const std::string& collected, const int& fd, const std::string& text,
                           std::chrono::milliseconds timeout, size_t from) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // collected and fd are references to the members, so each Drain's new output and any pipe
  // closing are seen; text before `from` never matches.
  while (collected.size() < from || collected.find(text, from) == std::string::npos) {
    // A closed pipe whose child has exited can bring no more text, so the wait gives up before the
    // deadline.
    if (std::chrono::steady_clock::now() >= deadline || (fd < 0 && !Running())) return false;
    Drain(10);
  }
  return true;
}

bool ChildProcess::WaitForSignalTaken(int signal, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Signal n is bit n - 1 of the pending mask: SIGTERM (15) is bit 14, 0x4000.
  const uint64_t bit = uint64_t{1} << (signal - 1);
  while ((PendingSignals(pid_) & bit) != 0) {
    if (std::chrono::steady_clock::now() >= deadline || !Running()) return false;
    Drain(1);
  }
  // True only if the child is still alive once the signal has left its pending set.
  return Running();
}

ProcessResult ChildProcess::Wait(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      reaped_ = true;
      break;
    }
    Drain(10);
  }
  // Collect what is still in the pipes once the writer is gone.
  for (;;) {
    const size_t before = result_.out.size() + result_.err.size();
    // Drain(0) doesn't wait, and the loop stops on the first pass that adds nothing.
    Drain(0);
    if (result_.out.size() + result_.err.size() == before) break;
  }
  // A child killed by a signal gives 128 plus the signal number, as shells report it: SIGKILL (9)
  // gives 137.
  result_.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
  return result_;
}

std::vector<std::string> WithDescriptorLimit(int limit, const std::vector<std::string>& argv) {
  // Descriptors 3 to 9 are closed first and then the limit is set. "sh" fills $0, so "$@" is
  // exactly argv, and a failed ulimit leaves the program unrun. E.g. limit 16 and {prog, x} run
  // prog x under ulimit -n 16.
  std::vector<std::string> words = {
      "/bin/sh",
      "-c",
      "exec 3<&- 4<&- 5<&- 6<&- 7<&- 8<&- 9<&-; ulimit -n " + std::to_string(limit) + " && exec \"$@\"",
      "sh"};
  words.insert(words.end(), argv.begin(), argv.end());
  return words;
}

ProcessResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         std::chrono::milliseconds timeout) {
  // Wait kills the child if the timeout passes, so this call ends within about that time.
  ChildProcess child(argv, env);
  return child.Wait(timeout);
}

}  // namespace velora::testing
