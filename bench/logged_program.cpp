/*
 * Starts programs that sit in the running executable's directory with posix_spawn, discarding
 * their standard output. LoggedProgram puts the child's standard error on a pipe. WaitForLog reads
 * that pipe into unread_ until a line appears, and DrainLog then hands the pipe to a thread that
 * reads and drops the rest. The destructor reaps the child before joining that thread and closing
 * the pipe.
 */
#include "bench/logged_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

extern char** environ;

namespace velora::bench {
namespace {

std::string BinDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path().string(); }

// Standard output goes nowhere; standard error to `errFd` when it is not -1.
pid_t Spawn(const std::vector<std::string>& words, int errFd) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (errFd >= 0) posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace

int RunProgram(const std::vector<std::string>& words) {
  std::vector<std::string> path = words;
  path[0] = BinDir() + "/" + path[0];
  const pid_t pid = Spawn(path, -1);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool LoggedProgram::Start(std::vector<std::string> words) {
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the child except the copy made as its standard error.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  words[0] = BinDir() + "/" + words[0];
  pid_ = Spawn(words, pipeFds[1]);
  // Without this close the parent would keep a write end open, and reads would never see end of
  // file.
  close(pipeFds[1]);
  log_ = pipeFds[0];
  return pid_ > 0;
}

bool LoggedProgram::WaitForLog(const std::string& line, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  for (;;) {
    if (const size_t at = unread_.find(line); at != std::string::npos) {
      // Drops everything up to the end of the match, so a later call looks only past it.
      unread_.erase(0, at + line.size());
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{log_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t n = read(log_, buffer, sizeof buffer);
    // The wait ends on end of file or a read error.
    if (n <= 0) return false;
    unread_.append(buffer, static_cast<size_t>(n));
  }
}

void LoggedProgram::DrainLog() {
  drain_ = std::thread([fd = log_] {
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
  });
}

void LoggedProgram::Reap() {
  if (pid_ > 0) waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

LoggedProgram::~LoggedProgram() {
  Reap();
  // Joined after Reap: the drain thread reads until end of file, which comes once the exited
  // child's write end is gone.
  if (drain_.joinable()) drain_.join();
  if (log_ >= 0) close(log_);
}

}  // namespace velora::bench
