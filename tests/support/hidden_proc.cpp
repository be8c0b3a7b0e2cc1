/*
 * Puts one process on a /proc mounted with hidepid=1 as another user. HiddenProcAvailable tries
 * EnterHiddenProcAs in a throwaway forked child, because that call changes its caller for good.
 */
#include "tests/support/hidden_proc.h"

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velora::testing {

bool EnterHiddenProcAs(uid_t user, gid_t group) {
  // The new mount namespace comes first, so the parent never sees the /proc mount below.
  if (unshare(CLONE_NEWNS) != 0) return false;
  // Mounts made here stay in this namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, "hidepid=1") != 0) return false;
  // Groups and gid are changed before the uid, since a process that has given up root may no
  // longer change them.
  return setgroups(0, nullptr) == 0 && setgid(group) == 0 && setuid(user) == 0;
}

bool HiddenProcAvailable() {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) _exit(EnterHiddenProcAs(kHiddenProcUser) ? 0 : 1);
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool GiveTreeTo(const std::filesystem::path& folder, uid_t user) {
  bool given = lchown(folder.c_str(), user, user) == 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // lchown runs before `&& given`, so one failure does not stop the rest of the tree from being
    // given.
    given = lchown(entry.path().c_str(), user, user) == 0 && given;
  }
  return given;
}

}  // namespace velora::testing
