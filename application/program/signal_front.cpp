// The velora program as it is started: it blocks SIGINT and SIGTERM and then
// becomes the shell (velora-shell, beside it) in the same process. The shell
// takes both signals as a close, but dozens of libraries are loaded before
// its own code runs; blocked from here on, a signal sent meanwhile waits for
// the shell instead of ending the process. This program loads nothing but the
// C library, so the moment before the block is as short as a start can be.
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int, char** argv) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigprocmask(SIG_BLOCK, &signals, nullptr);

  static constexpr char kShell[] = VELORA_SHELL_PROGRAM;
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  const char* slash = length > 0 ? static_cast<const char*>(memrchr(path, '/', static_cast<size_t>(length))) : nullptr;
  const size_t folder = slash != nullptr ? static_cast<size_t>(slash - path) + 1 : 0;
  if (folder == 0 || folder + sizeof kShell > sizeof path) {
    fputs("velora: cannot find the folder of its own program\n", stderr);
    return 127;
  }
  memcpy(path + folder, kShell, sizeof kShell);
  execv(path, argv);
  fprintf(stderr, "velora: cannot start %s: %s\n", path, strerror(errno));
  return 127;
}
