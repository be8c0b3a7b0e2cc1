#include "tests/platform/ce/windows/window_peer/thread_refusal.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
#error "no seccomp architecture for this machine"
#endif

// Every clone and clone3 of the filtered threads goes to the listener.
int InstallFilter() {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
  };
  sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return static_cast<int>(syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
}

// Answers each clone: refused while the flag file exists, let through
// otherwise.
void Supervise(int listener, const std::string& flagFile) {
  seccomp_notif_sizes sizes{};
  if (syscall(SYS_seccomp, SECCOMP_GET_NOTIF_SIZES, 0, &sizes) != 0) return;
  std::vector<char> requestBytes(sizes.seccomp_notif);
  std::vector<char> answerBytes(sizes.seccomp_notif_resp);
  auto* request = reinterpret_cast<seccomp_notif*>(requestBytes.data());
  auto* answer = reinterpret_cast<seccomp_notif_resp*>(answerBytes.data());
  for (;;) {
    std::memset(requestBytes.data(), 0, requestBytes.size());
    if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, request) != 0) {
      if (errno == EINTR || errno == ENOENT) continue;
      return;
    }
    std::memset(answerBytes.data(), 0, answerBytes.size());
    answer->id = request->id;
    if (access(flagFile.c_str(), F_OK) == 0) {
      answer->error = -EAGAIN;
    } else {
      answer->flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    }
    // ENOENT: the thread asking was interrupted and no longer waits.
    ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, answer);
  }
}

}  // namespace

bool RefuseThreadsWhile(const std::string& flagFile) {
  // The supervisor starts before the filter, which covers only the calling
  // thread and what it starts later: its own clones never wait on itself.
  std::promise<int> listener;
  std::future<int> installed = listener.get_future();
  std::thread([flagFile, handed = installed.share()] {
    const int fd = handed.get();
    if (fd >= 0) Supervise(fd, flagFile);
  }).detach();
  const int fd = InstallFilter();
  listener.set_value(fd);
  return fd >= 0;
}
