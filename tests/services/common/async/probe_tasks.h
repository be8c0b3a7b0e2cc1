// Tasks whose work the test steers: a gate that holds the work until the
// test opens it, and a record of what each task did and when it was told.
#pragma once

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/dispatch/ui_thread.h"
#include "services/common/async/async_task.h"
#include "services/common/async/pooled_task.h"
#include "tests/support/test_deadline.h"

namespace velora::testing {

class Gate {
 public:
  void Open() {
    std::lock_guard hold(lock_);
    open_ = true;
    opened_.notify_all();
  }
  void Wait() {
    std::unique_lock hold(lock_);
    opened_.wait(hold, [this] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable opened_;
  bool open_ = false;
};

// What the UI thread saw of a task, in order.
struct Journal {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

// A completion listener that notes the result and whether it ran on the UI thread.
template <class Task>
struct CompletionProbe {
  Task* task;
  Journal* journal;
  void Completed(zentrix::SwigScriptObject object, int result) {
    journal->Add(std::string(object.pointer == task ? "complete " : "complete of another ") + std::to_string(result) +
                 (OnUiThread() ? "" : " off the UI thread"));
  }
};

struct Destroyed {
  std::atomic<int> count{0};
  std::atomic<int> offUiThread{0};
  void Note() {
    ++count;
    if (!OnUiThread()) ++offUiThread;
  }
};

// Work on a thread of its own.
class ThreadProbe : public Velora::IO::AsyncTask {
 public:
  enum class Work { Return, WaitForGate, SpinUntilCancelled };

  ThreadProbe(Work work, int result, Journal& journal, Destroyed* destroyed = nullptr, Gate* gate = nullptr)
      : work_(work), result_(result), gate_(gate), destroyed_(destroyed), probe_{this, &journal} {
    OnComplete.Connect(&probe_, &CompletionProbe<ThreadProbe>::Completed);
  }
  ~ThreadProbe() override {
    if (destroyed_ != nullptr) destroyed_->Note();
  }

  zentrix::SwigScriptObject GetScriptObject() override { return {nullptr, this, false}; }

  std::atomic<bool> finished{false};
  std::atomic<int> policy{-1};
  std::atomic<int> nice{-100};

 protected:
  int Run() override {
    policy = sched_getscheduler(0);
    nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (work_ == Work::WaitForGate) gate_->Wait();
    while (work_ == Work::SpinUntilCancelled && !IsCancelled()) std::this_thread::yield();
    finished = true;
    return result_;
  }
  void Deliver(int result) override { probe_.journal->Add("deliver " + std::to_string(result)); }

 private:
  Work work_;
  int result_;
  Gate* gate_;
  Destroyed* destroyed_;
  CompletionProbe<ThreadProbe> probe_;
};

// Work on the pool.
class PoolProbe : public Velora::IO::PooledTask {
 public:
  PoolProbe(int result, Journal& journal, Gate* gate = nullptr, Destroyed* destroyed = nullptr)
      : result_(result), gate_(gate), destroyed_(destroyed), probe_{this, &journal} {
    OnComplete.Connect(&probe_, &CompletionProbe<PoolProbe>::Completed);
  }
  ~PoolProbe() override {
    if (destroyed_ != nullptr) destroyed_->Note();
  }

  zentrix::SwigScriptObject GetScriptObject() override { return {nullptr, this, false}; }
  uint64_t JobId() const { return m_jobId.load(); }

  std::atomic<int> runs{0};
  std::atomic<bool> started{false};

 protected:
  int Run() override { return 1; }
  int RunInPool(std::function<void()>& deliver) override {
    started = true;
    ++runs;
    if (gate_ != nullptr) gate_->Wait();
    const int result = result_;
    Journal* journal = probe_.journal;
    deliver = [journal, result] { journal->Add("deliver " + std::to_string(result)); };
    return result_;
  }

 private:
  int result_;
  Gate* gate_;
  Destroyed* destroyed_;
  CompletionProbe<PoolProbe> probe_;
};

// Spins (yielding) until the condition holds or the test deadline passes.
template <class Condition>
bool WaitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + TestDeadline();
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace velora::testing
