#include "services/machine_status/registry_sync.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <list>
#include <mutex>
#include <thread>

#include "platform/ce/debug_output.h"
#include "services/machine_status/push_mail.h"

namespace Velora::Services {
namespace {

struct Worker {
  std::thread thread;
  bool done = false;
  // A worker still running when the program ends (its owner waited in vain)
  // is let go rather than ending the program.
  ~Worker() {
    if (thread.joinable()) thread.detach();
  }
};

std::mutex g_mutex;                  // guards g_workers and each worker's done
std::condition_variable g_finished;  // a worker set its done
std::list<Worker> g_workers;         // started and not yet joined

void JoinFinished(std::unique_lock<std::mutex>& lock) {
  std::list<Worker> finished;
  for (auto it = g_workers.begin(); it != g_workers.end();) {
    auto next = std::next(it);
    if (it->done) finished.splice(finished.end(), g_workers, it);
    it = next;
  }
  lock.unlock();
  for (Worker& worker : finished) worker.thread.join();
  lock.lock();
}

void RunWorker(Worker* worker) {
  try {
    SyncPushMailState();
  } catch (const std::exception& error) {
    NKDbgPrintfW(u"ForceRegistrySync failed: %hs\r\n", error.what());
  } catch (...) {
    OutputDebugStringW(u"ForceRegistrySync failed\r\n");
  }
  std::lock_guard lock(g_mutex);
  worker->done = true;
  g_finished.notify_all();
}

}  // namespace

void StartRegistrySync() {
  std::unique_lock lock(g_mutex);
  JoinFinished(lock);
  Worker& worker = g_workers.emplace_back();
  try {
    worker.thread = std::thread(&RunWorker, &worker);
  } catch (...) {
    // No thread to be had: no sync runs, and none is waited for.
    g_workers.pop_back();
    throw;
  }
}

bool WaitForRegistrySyncs(std::chrono::milliseconds timeout) {
  std::unique_lock lock(g_mutex);
  const bool allDone = g_finished.wait_for(
      lock, timeout, [] { return std::ranges::all_of(g_workers, [](const Worker& w) { return w.done; }); });
  JoinFinished(lock);
  return allDone;
}

}  // namespace Velora::Services
