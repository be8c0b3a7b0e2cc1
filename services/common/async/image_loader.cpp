#include "services/common/async/image_loader.h"

#include <algorithm>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "services/common/async/thread_priority.h"

namespace Velora::IO {
namespace {

// The pool of the process; made and stopped on the UI thread, but guarded
// so that a first use elsewhere cannot make two.
ce::Mutex g_poolLock;
std::unique_ptr<ImageLoader> g_pool GUARDED_BY(g_poolLock);

}  // namespace

ImageLoader& ImageLoader::Instance() {
  ce::MutexLock hold(g_poolLock);
  if (!g_pool) g_pool.reset(new ImageLoader);
  return *g_pool;
}

void ImageLoader::Shutdown() {
  std::unique_ptr<ImageLoader> pool;
  {
    ce::MutexLock hold(g_poolLock);
    pool = std::move(g_pool);
  }
}

ImageLoader::ImageLoader() : state_(std::make_shared<State>()) {
  try {
    for (size_t i = 0; i < kWorkers; ++i) workers_.emplace_back(Worker, state_, i);
  } catch (...) {
    // A worker that cannot start (no thread to be had) leaves no pool: those
    // started stop again before the failure goes on to the caller.
    {
      ce::MutexLock hold(state_->lock);
      state_->stopping = true;
      state_->wake.notify_all();
    }
    for (std::thread& worker : workers_) worker.join();
    throw;
  }
}

ImageLoader::~ImageLoader() {
  std::deque<Job> dropped;
  {
    ce::MutexLock hold(state_->lock);
    state_->stopping = true;
    dropped.swap(state_->jobs);
    state_->wake.notify_all();
  }
  // The queued jobs' references go unfired, outside the pool's lock.
  dropped.clear();
  const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
  std::array<bool, kWorkers> ended{};
  {
    ce::MutexLock hold(state_->lock);
    const auto allEnded = [this]() REQUIRES(state_->lock) {
      return std::all_of(state_->ended.begin(), state_->ended.end(), [](bool e) { return e; });
    };
    while (!allEnded() && state_->exited.wait_until(state_->lock, deadline) != std::cv_status::timeout) {
    }
    ended = state_->ended;
  }
  for (size_t i = 0; i < kWorkers; ++i) {
    // A worker still stuck in a decode is let go; it keeps the shared state
    // alive by itself and posts nothing once it sees the stop.
    if (ended[i]) {
      workers_[i].join();
    } else {
      workers_[i].detach();
    }
  }
}

uint64_t ImageLoader::QueueJob(PooledTask* task) {
  ce::MutexLock hold(state_->lock);
  const uint64_t id = state_->nextJobId++;
  state_->jobs.push_back(Job{id, false, boost::intrusive_ptr<PooledTask>(task)});
  task->m_jobId.store(id);
  state_->wake.notify_one();
  return id;
}

void ImageLoader::CancelJob(uint64_t id) {
  if (id == 0) return;
  ce::MutexLock hold(state_->lock);
  for (Job& job : state_->jobs) {
    if (job.id == id) {
      job.cancelled = true;
      return;
    }
  }
  const auto running = state_->running.find(id);
  if (running != state_->running.end()) running->second = true;
}

bool ImageLoader::IsJobPending(uint64_t id) {
  if (id == 0) return false;
  ce::MutexLock hold(state_->lock);
  for (const Job& job : state_->jobs) {
    if (job.id == id) return !job.cancelled;
  }
  const auto running = state_->running.find(id);
  return running != state_->running.end() && !running->second;
}

void ImageLoader::Worker(std::shared_ptr<State> state, size_t index) {
  ApplyThreadPriority(TaskPriority::AboveNormal);
  for (;;) {
    Job job;
    {
      ce::MutexLock hold(state->lock);
      while (!state->stopping && state->jobs.empty()) state->wake.wait(state->lock);
      if (state->stopping) break;
      job = std::move(state->jobs.front());
      state->jobs.pop_front();
      if (!job.cancelled) state->running.emplace(job.id, false);
    }
    // A cancelled job's reference is dropped with it, outside the lock.
    if (!job.cancelled) RunJob(std::move(job), *state);
  }
  ce::MutexLock hold(state->lock);
  state->ended[index] = true;
  state->exited.notify_all();
}

void ImageLoader::RunJob(Job job, State& state) {
  std::function<void()> deliver;
  int result = 0;
  try {
    result = job.task->RunInPool(deliver);
  } catch (...) {
    // An exception leaving a worker ends the process; a failed load is a 0.
    result = 0;
    deliver = nullptr;
  }
  bool cancelled = false;
  {
    ce::MutexLock hold(state.lock);
    const auto running = state.running.find(job.id);
    cancelled = running->second || state.stopping;
    state.running.erase(running);
    // Only this job's id: the task may have been queued again since.
    uint64_t expected = job.id;
    job.task->m_jobId.compare_exchange_strong(expected, 0);
  }
  // Even a cancelled job's reference goes back on the UI thread: the last
  // one may end the task, and its listeners are script functions.
  auto handover = std::make_shared<Handover>(Handover{std::move(job.task), std::move(deliver), result, !cancelled});
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  const int32_t ownerId = dispatcher != nullptr ? dispatcher->NewOwnerId() : 0;
  Dispatcher::Post(ownerId, [handover] { OnImageLoaded(*handover); });
}

void ImageLoader::OnImageLoaded(Handover& handover) {
  VELORA_ASSERT(OnUiThread());
  // Taken out of the shared record, so that the worker's copy of it holds
  // nothing by the time it lets go.
  const boost::intrusive_ptr<PooledTask> task = std::move(handover.task);
  const std::function<void()> deliver = std::move(handover.deliver);
  if (!handover.report) return;
  if (deliver) deliver();
  task->FireComplete(handover.result);
}

}  // namespace Velora::IO
