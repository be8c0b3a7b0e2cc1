// The dispatcher's post-to-run cost against a plain mutex-and-deque queue that
// posts the same window message to the same loop. Goal: within 1.5 times.
#include <benchmark/benchmark.h>

#include <atomic>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "bench/ratio_reporter.h"
#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/windows/windows.h"

namespace {

// These are window message ids that the loop's procedure tells apart; both are above WM_USER,
// which is 1024.
constexpr UINT kDispatch = 1026;
constexpr UINT kPlain = 1027;
constexpr int kBatch = 1000;

// This dispatcher is shared by the benchmark thread, which posts to it, and the loop thread, which
// runs its work.
Dispatcher g_dispatcher;

// The plain queue the dispatcher is measured against: a std::mutex over a deque.
std::mutex g_plainMutex;
std::deque<std::function<void()>> g_plainQueue;

void PostPlain(std::function<void()> callback) {
  std::lock_guard lock(g_plainMutex);
  g_plainQueue.push_back(std::move(callback));
}

// The callback is moved out and the lock released before it runs, so a callback may post again
// without deadlock. An empty queue makes the call do nothing.
void RunOnePlain() {
  std::function<void()> callback;
  {
    std::lock_guard lock(g_plainMutex);
    if (g_plainQueue.empty()) return;
    callback = std::move(g_plainQueue.front());
    g_plainQueue.pop_front();
  }
  callback();
}

LRESULT LoopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDispatch) g_dispatcher.ProcessOne();
  if (message == kPlain) RunOnePlain();
  // Both message kinds are also passed on to DefWindowProcW.
  return DefWindowProcW(window, message, wParam, lParam);
}

// The UI thread: a window and its message loop, for the whole run. It
// registers the dispatcher, as the application's UI thread does.
class UiLoop {
 public:
  // The promise hands the window handle from the new thread, and get() blocks until then; this is
  // why capturing made by reference is sound, and why window_ is set before ConnectWakeUp uses it.
  UiLoop() {
    std::promise<HWND> made;
    thread_ = std::thread([&made] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = LoopProc;
      windowClass.lpszClassName = u"BenchLoop";
      RegisterClassW(&windowClass);
      // The dispatcher is registered on the loop thread itself, before its window exists.
      Dispatcher::SetInstance(0, &g_dispatcher);
      made.set_value(CreateWindowExW(0, u"BenchLoop", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr));
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    });
    window_ = made.get_future().get();
    // Each wake-up posts kDispatch, and the loop answers each such message with one ProcessOne.
    g_dispatcher.ConnectWakeUp([this] { PostMessageW(window_, kDispatch, 0, 0); });
  }
  // WM_QUIT makes GetMessageW return 0, which ends the loop so join can return.
  ~UiLoop() {
    PostMessageW(window_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND window() const { return window_; }

 private:
  std::thread thread_;
  HWND window_ = nullptr;
};

// The static gives one loop thread for the whole run, made on first use by any benchmark.
UiLoop& Loop() {
  static UiLoop loop;
  return loop;
}

// The acquire load pairs with the callbacks' release stores, so the wait ends only after they have
// run.
void WaitFor(const std::atomic<int>& counter, int target) {
  while (counter.load(std::memory_order_acquire) < target) std::this_thread::yield();
}

void DispatcherThroughput(benchmark::State& state) {
  Loop();
  // A fresh owner id is taken each time the benchmark function runs.
  const int32_t owner = g_dispatcher.NewOwnerId();
  std::atomic<int> ran{0};
  for (auto _ : state) {
    ran = 0;
    for (int i = 0; i < kBatch; ++i) Dispatcher::Post(owner, [&ran] { ran.fetch_add(1, std::memory_order_release); });
    WaitFor(ran, kBatch);
  }
  // For example, 50 iterations report 50,000 items.
  state.SetItemsProcessed(state.iterations() * kBatch);
}
// The work runs on the loop thread, so real time is measured instead of this thread's CPU time;
// that is also why main names these benchmarks with the /real_time suffix.
BENCHMARK(DispatcherThroughput)->UseRealTime();

void PlainQueueThroughput(benchmark::State& state) {
  const HWND window = Loop().window();
  std::atomic<int> ran{0};
  for (auto _ : state) {
    ran = 0;
    for (int i = 0; i < kBatch; ++i) {
      PostPlain([&ran] { ran.fetch_add(1, std::memory_order_release); });
      // One message is posted per callback, since RunOnePlain runs one callback per message.
      PostMessageW(window, kPlain, 0, 0);
    }
    WaitFor(ran, kBatch);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(PlainQueueThroughput)->UseRealTime();

// Each iteration posts once and waits for that single callback, timing one post-to-run round trip.
void DispatcherLatency(benchmark::State& state) {
  Loop();
  const int32_t owner = g_dispatcher.NewOwnerId();
  std::atomic<int> ran{0};
  for (auto _ : state) {
    ran = 0;
    Dispatcher::Post(owner, [&ran] { ran.store(1, std::memory_order_release); });
    WaitFor(ran, 1);
  }
}
BENCHMARK(DispatcherLatency)->UseRealTime();

void PlainQueueLatency(benchmark::State& state) {
  const HWND window = Loop().window();
  std::atomic<int> ran{0};
  for (auto _ : state) {
    ran = 0;
    PostPlain([&ran] { ran.store(1, std::memory_order_release); });
    PostMessageW(window, kPlain, 0, 0);
    WaitFor(ran, 1);
  }
}
BENCHMARK(PlainQueueLatency)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return velora::bench::RunWithRatios(argc,
                                      argv,
                                      {{"dispatcher / plain queue: 1000 posts to run",
                                        "DispatcherThroughput/real_time",
                                        "PlainQueueThroughput/real_time",
                                        1.5},
                                       {"dispatcher / plain queue: one post to run",
                                        "DispatcherLatency/real_time",
                                        "PlainQueueLatency/real_time",
                                        1.5}});
}
