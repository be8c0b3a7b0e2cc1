/*
 * Forks a child that runs `take`, writes its report through a pipe and then pauses forever. The
 * parent reads the pipe until end of file, which comes once the child has closed its end or ended.
 * Stop and Kill act on the pid and reap the child, setting pid_ to -1 once it is gone.
 * ReturnsWhileHeld kills the child through a watchdog thread when a call outlasts the deadline.
 */
#include "tests/support/forked_holder.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "tests/support/test_deadline.h"

namespace velora::testing {

ForkedHolder::ForkedHolder(const std::function<std::optional<std::string>()>& take) {
  int report[2];
  if (pipe(report) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(report[0]);
    const std::optional<std::string> taken = take();
    if (!taken) _exit(1);
    // A mark before the report tells an empty report from none.
    const std::string bytes = "+" + *taken;
    if (write(report[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(1);
    close(report[1]);
    for (;;) pause();
  }
  close(report[1]);
  std::string bytes;
  char chunk[256];
  // Reading is skipped when fork failed and pid_ is -1.
  for (ssize_t n; pid_ > 0 && (n = read(report[0], chunk, sizeof chunk)) > 0;)
    bytes.append(chunk, static_cast<size_t>(n));
  close(report[0]);
  if (bytes.starts_with("+")) report_ = bytes.substr(1);
}

ForkedHolder::~ForkedHolder() { Kill(); }

void ForkedHolder::Stop() {
  if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0) return;
  int status = 0;
  // A child that had ended is gone now: nothing is left to kill.
  if (waitpid(pid_, &status, WUNTRACED) == pid_ && !WIFSTOPPED(status)) pid_ = -1;
}

void ForkedHolder::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

bool ForkedHolder::ReturnsWhileHeld(const std::function<void()>& call) {
  std::mutex mutex;  // guards returned and killed
  std::condition_variable changed;
  bool returned = false;
  bool killed = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    // The predicate also covers a return that happened before the watchdog began waiting.
    if (changed.wait_for(lock, TestDeadline(), [&] { return returned; })) return;
    Kill();
    killed = true;
  });
  call();
  {
    const std::lock_guard lock(mutex);
    returned = true;
  }
  changed.notify_all();
  watchdog.join();
  return !killed;
}

}  // namespace velora::testing
