// How often a shell left on its home page wakes: the shell is started on a
// fresh sample device, and once the home page has come in, the voluntary
// context switches of all its threads are counted over ten seconds. Nothing
// happens on the device meanwhile, so the goal is none at all.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr auto kIdleTime = std::chrono::seconds(10);
constexpr auto kStartTimeout = std::chrono::seconds(30);

std::filesystem::path BinDir() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

// Starts a program with its standard error on `errFd` (when not -1).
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

int Run(const std::vector<std::string>& words) {
  const pid_t pid = Spawn(words, -1);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the shell's log until the home page has come in.
bool WaitForHomePage(int logFd) {
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  std::string log;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    const ssize_t n = read(logFd, buffer, sizeof buffer);
    if (n <= 0) return false;
    log.append(buffer, static_cast<size_t>(n));
    if (log.find("Navigate in complete: Velora://home.page") != std::string::npos) return true;
  }
  return false;
}

long WakeUps(pid_t pid) {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velora-idle-XXXXXX").string();
  const std::filesystem::path device = mkdtemp(pattern.data());
  const std::string bin = BinDir().string();
  const std::string root = (device / "device").string();
  if (Run({bin + "/velora-device", "--device", root, "init"}) != 0) {
    std::fprintf(stderr, "idle_bench: the sample device could not be made\n");
    return 1;
  }
  int log[2];
  if (pipe(log) != 0) return 1;
  const pid_t shell = Spawn({bin + "/velora", "--device", root}, log[1]);
  close(log[1]);
  int result = 1;
  if (shell > 0 && WaitForHomePage(log[0])) {
    // The log goes on being read so that the shell never blocks on it.
    std::thread drain([fd = log[0]] {
      char buffer[4096];
      while (read(fd, buffer, sizeof buffer) > 0) {
      }
    });
    const long before = WakeUps(shell);
    std::this_thread::sleep_for(kIdleTime);
    const long after = WakeUps(shell);
    const double perSecond = static_cast<double>(after - before) / std::chrono::seconds(kIdleTime).count();
    std::printf("%-40s %6.2f  (goal: none) %s\n",
                "idle shell: wake-ups per second",
                perSecond,
                after == before ? "met" : "MISSED");
    Run({bin + "/velora-device", "--device", root, "send", "close"});
    waitpid(shell, nullptr, 0);
    drain.join();
    result = 0;
  } else {
    std::fprintf(stderr, "idle_bench: the shell did not show its home page\n");
    if (shell > 0) {
      kill(shell, SIGKILL);
      waitpid(shell, nullptr, 0);
    }
  }
  close(log[0]);
  std::error_code ignored;
  std::filesystem::remove_all(device, ignored);
  return result;
}
