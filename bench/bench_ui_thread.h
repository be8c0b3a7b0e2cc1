// The bench's UI thread: the calling thread registers a dispatcher and runs
// the entries that workers post to it.
#pragma once

#include <condition_variable>
#include <mutex>

#include "foundation/dispatch/dispatcher.h"

namespace velora::bench {

class BenchUiThread {
 public:
  BenchUiThread();
  ~BenchUiThread();
  BenchUiThread(const BenchUiThread&) = delete;
  BenchUiThread& operator=(const BenchUiThread&) = delete;

  // Runs posted entries until `done` holds.
  template <class Done>
  void RunUntil(Done done) {
    while (!done()) {
      {
        std::unique_lock hold(lock_);
        posted_.wait(hold, [this] { return pending_ > 0; });
        --pending_;
      }
      dispatcher_.ProcessOne();
    }
  }

 private:
  Dispatcher dispatcher_;
  std::mutex lock_;  // guards pending_
  std::condition_variable posted_;
  int pending_ = 0;
  int wakeUp_ = 0;
};

}  // namespace velora::bench
