// A forked copy of the test program that takes something the way another
// process would (a lock, a handle, a file), reports on it and holds it until
// it is killed; the kernel lets go of what it held as it dies.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

namespace velora::testing {

class ForkedHolder {
 public:
  // `take` runs in the child and answers its report, none when it could not
  // take what it was to hold (the child then ends). Returns once the report
  // has come or the child has ended.
  explicit ForkedHolder(const std::function<std::optional<std::string>()>& take);
  ~ForkedHolder();
  ForkedHolder(const ForkedHolder&) = delete;
  ForkedHolder& operator=(const ForkedHolder&) = delete;

  const std::optional<std::string>& report() const { return report_; }
  // The child's pid, as /proc and the kernel's lists of locks name it; -1
  // once it has ended.
  pid_t pid() const { return pid_; }
  // Stops the child as a debugger or Ctrl-Z does, holding what it took;
  // returns once it has stopped. Kill still ends it.
  void Stop();
  // Kills the child at once, whatever it holds, and waits for its end.
  void Kill();
  // Runs `call` on this thread; whether it came back by itself within the
  // suite's deadline. When it has not by then, the child is killed, so that a
  // call waiting for what it holds returns and the test can fail.
  bool ReturnsWhileHeld(const std::function<void()>& call);

 private:
  pid_t pid_ = -1;
  std::optional<std::string> report_;
};

}  // namespace velora::testing
