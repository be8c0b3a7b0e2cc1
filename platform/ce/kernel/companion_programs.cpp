#include "platform/ce/kernel/companion_programs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/kernel/inherited_descriptors.h"
#include "platform/ce/text.h"

extern char** environ;

namespace ce {
namespace {

Mutex g_mutex;
// Companions by the folded CE path of the program they stand in for.
std::map<std::u16string, std::filesystem::path> g_companions GUARDED_BY(g_mutex);

std::optional<std::filesystem::path> CompanionOf(std::u16string_view cePath) {
  MutexLock lock(g_mutex);
  const auto found = g_companions.find(FoldAscii(cePath));
  if (found == g_companions.end()) return std::nullopt;
  return found->second;
}

}  // namespace

bool StartCompanion(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> args = {program.string(), "--device", DeviceRoot().string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
  }
  if (CloseInheritedDescriptors(&actions) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The starter may block signals to take them on one thread (the shell
  // blocks its closing ones); a companion must still end on them.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return false;
  // Reaped when it ends, so that a long-running starter collects no zombies;
  // where no thread can be had, it runs all the same and is reaped with its
  // starter.
  try {
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  } catch (const std::system_error&) {
  }
  return true;
}

void RegisterCompanionProgram(std::u16string_view cePath, const std::filesystem::path& companion) {
  MutexLock lock(g_mutex);
  g_companions[FoldAscii(cePath)] = companion;
}

bool StartCompanionProgram(std::u16string_view cePath, const std::vector<std::string>& arguments) {
  const auto companion = CompanionOf(cePath);
  if (!companion) return false;
  const auto file = MapPath(cePath);
  std::error_code error;
  if (!file || !std::filesystem::is_regular_file(*file, error)) return false;
  return StartCompanion(*companion, arguments);
}

std::filesystem::path ProgramDirectory() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

}  // namespace ce
