/*
 * The constructor hooks the dispatcher's wake-up so that each wake-up counts one pending entry and
 * notifies RunUntil, then registers the dispatcher as instance 0; the destructor undoes both.
 */
#include "bench/bench_ui_thread.h"

namespace velora::bench {

BenchUiThread::BenchUiThread() {
  wakeUp_ = dispatcher_.ConnectWakeUp([this] {
    std::lock_guard hold(lock_);
    ++pending_;
    posted_.notify_one();
  });
  Dispatcher::SetInstance(0, &dispatcher_);
}

BenchUiThread::~BenchUiThread() {
  Dispatcher::ClearInstances();
  dispatcher_.DisconnectWakeUp(wakeUp_);
}

}  // namespace velora::bench
