// The shared pool that loads images: two workers serving one queue, first in
// first out. Made on first use (after the application's dispatcher exists)
// and stopped by the program's exit handler before the dispatcher goes. A
// queued or running job holds a reference to its task until its completion
// has run on the UI thread.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "platform/ce/annotated_mutex.h"
#include "services/common/async/pooled_task.h"

namespace Velora::IO {

class ImageLoader {
 public:
  // How long Shutdown waits for the workers before letting a stuck one go.
  static constexpr std::chrono::milliseconds kStopTimeout{5000};

  // The pool, started with its two workers on the first call.
  static ImageLoader& Instance();
  // Stops the pool when there is one: a stop wins over queued work, queued
  // jobs drop their references unfired, a worker still busy after
  // kStopTimeout is let go. The next Instance() makes a new pool.
  static void Shutdown();

  ~ImageLoader();
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  // Queues the task's work and answers the job's id (never 0); the job holds
  // a reference to the task.
  uint64_t QueueJob(PooledTask* task);
  // Marks the queued or running job cancelled: a queued one is dropped, a
  // running one completes unreported. Id 0 does nothing.
  void CancelJob(uint64_t id);
  // A job of that id is queued or running and not cancelled.
  bool IsJobPending(uint64_t id);

 private:
  struct Job {
    uint64_t id = 0;
    bool cancelled = false;
    boost::intrusive_ptr<PooledTask> task;
  };
  // Shared with the workers, so that one let go at a stop that timed out
  // still finds its lock and queue.
  struct State {
    ce::Mutex lock;                         // guards everything below
    std::condition_variable_any wake;       // a job was queued or the pool stops
    std::condition_variable_any exited;     // a worker ended
    std::deque<Job> jobs GUARDED_BY(lock);  // queued, first in first out
    uint64_t nextJobId GUARDED_BY(lock) = 1;
    std::map<uint64_t, bool> running GUARDED_BY(lock);  // taken by a worker: id -> cancelled
    bool stopping GUARDED_BY(lock) = false;
    std::array<bool, 2> ended GUARDED_BY(lock){};  // per worker: its loop is over
  };
  static constexpr size_t kWorkers = 2;

  ImageLoader();
  static void Worker(std::shared_ptr<State> state, size_t index);
  static void RunJob(Job job, State& state);
  // What a finished job hands to the UI thread, its reference included.
  struct Handover {
    boost::intrusive_ptr<PooledTask> task;
    std::function<void()> deliver;
    int result = 0;
    bool report = false;  // false for a job cancelled or stopped meanwhile
  };
  // The UI thread's end of a job.
  static void OnImageLoaded(Handover& handover);

  std::shared_ptr<State> state_;
  std::vector<std::thread> workers_;
};

}  // namespace Velora::IO
