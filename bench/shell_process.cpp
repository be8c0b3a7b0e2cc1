#include "bench/shell_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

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

BenchShell::BenchShell() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velora-bench-XXXXXX").string();
  folder_ = mkdtemp(pattern.data());
  root_ = (folder_ / "device").string();
}

BenchShell::~BenchShell() {
  if (pid_ > 0) {
    if (Device({"send", "close"}) != 0) kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (drain_.joinable()) drain_.join();
  if (log_ >= 0) close(log_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool BenchShell::Prepare() {
  if (!prepared_) prepared_ = Device({"init"}) == 0;
  return prepared_;
}

bool BenchShell::Start(const std::string& line) {
  if (!Prepare()) return false;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  pid_ = Spawn({BinDir() + "/velora", "--device", root_}, pipeFds[1]);
  close(pipeFds[1]);
  log_ = pipeFds[0];
  return pid_ > 0 && WaitForLog(line);
}

bool BenchShell::WaitForLog(const std::string& line, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  char buffer[4096];
  for (;;) {
    if (const size_t at = unread_.find(line); at != std::string::npos) {
      unread_.erase(0, at + line.size());
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{log_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    const ssize_t n = read(log_, buffer, sizeof buffer);
    if (n <= 0) return false;
    unread_.append(buffer, static_cast<size_t>(n));
  }
}

void BenchShell::DrainLog() {
  drain_ = std::thread([fd = log_] {
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
  });
}

int BenchShell::Device(std::vector<std::string> words) const {
  words.insert(words.begin(), {"velora-device", "--device", root_});
  return RunProgram(words);
}

long BenchShell::WakeUps() const {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

std::chrono::microseconds BenchShell::CpuTime() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields 14 and 15 (utime, stime), counted after the command's closing parenthesis.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stol(field);
  }
  return std::chrono::microseconds(ticks * 1'000'000 / sysconf(_SC_CLK_TCK));
}

long BenchShell::ResidentKb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

}  // namespace velora::bench
