#include "tools/velora-device/companion_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/inherited_descriptors.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/window_options.h"

extern char** environ;

namespace velora::device {
namespace {

// What is kept of a companion's lines before its ready line: its last
// ones, which say why it did not come up.
constexpr size_t kKeptOutput = 16 * 1024;

// Reads the companion's output and error until its ready line, into `said`
// without that line; false when it ends or stalls first.
bool AwaitReady(int fd, std::string* said, std::chrono::milliseconds longer) {
  const auto deadline = std::chrono::steady_clock::now() + kCompanionStartWait + longer;
  char buffer[256];
  for (;;) {
    if (const size_t ready = said->find(kCompanionReady); ready != std::string::npos) {
      said->erase(ready, std::strlen(kCompanionReady));
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return false;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    said->append(buffer, static_cast<size_t>(n));
    if (said->size() > kKeptOutput) said->erase(0, said->size() - kKeptOutput);
  }
}

// The companion's last line, which says why it ended; empty when it said nothing.
std::string LastLine(std::string said) {
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return said.substr(said.rfind('\n') == std::string::npos ? 0 : said.rfind('\n') + 1);
}

}  // namespace

int StartUntilReady(const std::string& program, const std::vector<std::string>& words, std::ostream& err,
                    const std::string& stalled, std::chrono::milliseconds longer) {
  std::vector<std::string> args = {program, "--device", ce::DeviceRoot().string()};
  args.insert(args.end(), words.begin(), words.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return Fail(err, "cannot make a pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Its error too, until it is ready: why it did not come up is told here,
  // and the caller's own output is never held by a program that outlives
  // this command.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  // Nothing else of the caller's: a script's descriptor left open for it
  // would be held as long as the companion runs.
  const int closing = ce::CloseInheritedDescriptors(&actions);
  // Its own session: the companion outlives this command and its terminal.
  // Whatever signals this command's starter blocks, the companion must still
  // end on them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned =
      closing != 0 ? closing : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(pipeFds[1]);
  std::string said;
  const bool ready = spawned == 0 && AwaitReady(pipeFds[0], &said, longer);
  close(pipeFds[0]);
  if (spawned != 0) return Fail(err, "cannot start " + program);
  if (!ready) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string why = LastLine(said);
    return Fail(err, why.empty() ? stalled : stalled + ": " + why);
  }
  err << said;
  return kExitOk;
}

}  // namespace velora::device
