#include "services/launcher/icon_loader.h"

#include <system_error>
#include <utility>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/velora_assert.h"
#include "services/launcher/launch_manager.h"
#include "services/launcher/shell_access.h"

namespace Zeq::Services::Launcher {
namespace {

// The loader of the process; the UI thread's alone.
std::unique_ptr<IconLoader>& Current() {
  static std::unique_ptr<IconLoader> current;
  return current;
}

}  // namespace

IconLoader& IconLoader::Instance() {
  VELORA_ASSERT(OnUiThread());
  std::unique_ptr<IconLoader>& current = Current();
  if (!current) {
    current = std::make_unique<IconLoader>(ReadIconLoaderSettings(),
                                           std::make_shared<SteadyIconClock>(),
                                           [](const Velora::string& path) { return ShellIconPixels(path); });
    current->Preload();
  }
  return *current;
}

IconLoader* IconLoader::TryInstance() { return Current().get(); }

void IconLoader::Shutdown() {
  VELORA_ASSERT(OnUiThread());
  Current().reset();
}

IconLoader::IconLoader(const IconLoaderSettings& settings, std::shared_ptr<IconClock> clock, IconSource source)
    : state_(std::make_shared<State>()) {
  state_->settings = settings;
  state_->clock = std::move(clock);
  state_->source = std::move(source);
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  state_->ownerId = dispatcher != nullptr ? dispatcher->NewOwnerId() : 0;
  StartThread();
}

IconLoader::~IconLoader() {
  VELORA_ASSERT(OnUiThread());
  std::deque<Request> dropped;
  {
    ce::MutexLock hold(state_->queueLock);
    state_->stopping = true;
    state_->wake.notify_all();
    const auto deadline = std::chrono::steady_clock::now() + kStopTimeout;
    while (state_->running && state_->exited.wait_until(state_->queueLock, deadline) != std::cv_status::timeout) {
    }
    dropped.swap(state_->queue);
    if (!state_->running && thread_.joinable()) {
      thread_.join();
    } else if (thread_.joinable()) {
      thread_.detach();
    }
  }
  // The queued requests' references go here, on the UI thread, unfired.
  dropped.clear();
  ce::MutexLock hold(state_->cacheLock);
  state_->cache.Clear();
}

bool IconLoader::RequestIcon(AsyncIconLoader* loader, const Velora::string& path) {
  VELORA_ASSERT(OnUiThread());
  boost::intrusive_ptr<AsyncIconLoader> held(loader);
  std::shared_ptr<const IconPixels> cached;
  {
    ce::MutexLock hold(state_->cacheLock);
    cached = state_->cache.Use(path.view());
  }
  if (cached) {
    if (held) {
      Complete(state_, {std::move(held), std::move(cached)});
      PostCompletions(state_);
    }
    return true;
  }
  {
    ce::MutexLock hold(state_->queueLock);
    // The thread waits for work only on an empty queue: a request behind
    // others needs no wake-up, and the thread is not drawn into the lock
    // while the UI thread queues a burst.
    if (state_->queue.empty()) state_->wake.notify_all();
    state_->queue.push_back({std::move(held), path});
  }
  StartThread();
  return true;
}

void IconLoader::Preload() {
  auto shortcuts = ProgramFolderManager::Instance().GetLaunchItems();
  const uint32_t count = shortcuts->GetCount();
  NKDbgPrintfW(u"Preload Icons. count = %d\n", static_cast<int32_t>(count));
  for (uint32_t at = 0; at < count; ++at) {
    const ProgramFolderItem* item = shortcuts->GetItem(at);
    NKDbgPrintfW(u"Icon : %s\n", item->GetName().c_str());
    RequestIcon(nullptr, item->GetPath());
  }
}

bool IconLoader::IsCached(const Velora::string& path) const {
  ce::MutexLock hold(state_->cacheLock);
  return state_->cache.Contains(path.view());
}

size_t IconLoader::GetCacheSize() const {
  ce::MutexLock hold(state_->cacheLock);
  return state_->cache.Size();
}

void IconLoader::StartThread() {
  {
    ce::MutexLock hold(state_->queueLock);
    if (state_->running || state_->stopping) return;
    state_->running = true;
  }
  // A thread that ended itself has let go of the lock for good; its handle
  // only waits to be joined.
  if (thread_.joinable()) thread_.join();
  try {
    thread_ = std::jthread(IconThread, state_);
  } catch (const std::system_error&) {
    // The requests stay queued for the next request's start.
    ce::MutexLock hold(state_->queueLock);
    state_->running = false;
  }
}

void IconLoader::IconThread(std::shared_ptr<State> state) {
  State& s = *state;
  IconClock& clock = *s.clock;
  {
    ce::MutexLock hold(s.queueLock);
    if (s.firstRun) {
      s.firstRun = false;
      clock.WaitFor(s.queueLock, s.wake, s.settings.firstWait, [&s]() REQUIRES(s.queueLock) { return s.stopping; });
    }
  }
  bool idle = false;
  for (;;) {
    Request request;
    bool more = false;
    {
      ce::MutexLock hold(s.queueLock);
      const auto workOrStop = [&s]() REQUIRES(s.queueLock) { return s.stopping || !s.queue.empty(); };
      idle = !clock.WaitFor(s.queueLock, s.wake, s.settings.idleStop, workOrStop);
      if (idle || s.stopping) {
        // Decided under the lock that queues requests, so that one queued
        // from now on finds no thread and starts the next.
        s.running = false;
        s.exited.notify_all();
        break;
      }
      request = std::move(s.queue.front());
      s.queue.pop_front();
      more = !s.queue.empty();
    }
    Serve(state, std::move(request));
    // Requests served back to back hand their completions over in batches;
    // the last before a wait hands over what is left.
    if (!more || s.settings.pause.count() > 0) PostCompletions(state);
    if (s.settings.pause.count() > 0) {
      ce::MutexLock hold(s.queueLock);
      clock.WaitFor(s.queueLock, s.wake, s.settings.pause, [&s]() REQUIRES(s.queueLock) { return s.stopping; });
    }
  }
  PostCompletions(state);
  if (idle) ce::WriteDebugText(u"IconThread: Stop thread automatically\n");
}

void IconLoader::Serve(const std::shared_ptr<State>& state, Request request) {
  State& s = *state;
  std::shared_ptr<const IconPixels> pixels;
  {
    ce::MutexLock hold(s.cacheLock);
    pixels = s.cache.Use(request.path.view());
  }
  if (!pixels) {
    try {
      pixels = s.source(request.path);
    } catch (...) {
      // An exception leaving the thread would end the process: no icon.
      pixels = nullptr;
    }
    if (pixels) {
      // Before the completion, so that whoever it reaches finds the cache settled.
      ce::MutexLock hold(s.cacheLock);
      s.cache.Put(request.path.view(), pixels);
    }
  }
  if (request.loader) Complete(state, {std::move(request.loader), std::move(pixels)});
}

void IconLoader::Complete(const std::shared_ptr<State>& state, Completion completion) {
  bool full = false;
  {
    ce::MutexLock hold(state->doneLock);
    state->done.push_back(std::move(completion));
    full = state->done.size() >= kCompletionBatch;
  }
  if (full) PostCompletions(state);
}

void IconLoader::PostCompletions(const std::shared_ptr<State>& state) {
  {
    ce::MutexLock hold(state->doneLock);
    if (state->donePosted || state->done.empty()) return;
    state->donePosted = true;
  }
  // The posted call holds the state until it has run. A post that finds no
  // dispatcher drops what waits, so that the next completion posts again.
  if (Dispatcher::Post(state->ownerId, [state] { RunCompletions(*state); })) return;
  std::vector<Completion> dropped;
  ce::MutexLock hold(state->doneLock);
  dropped.swap(state->done);
  state->donePosted = false;
}

void IconLoader::RunCompletions(State& s) {
  VELORA_ASSERT(OnUiThread());
  std::vector<Completion> waiting;
  {
    ce::MutexLock hold(s.doneLock);
    waiting.swap(s.done);
    s.donePosted = false;
  }
  // Taken out first: a completion that asks again queues behind these.
  for (Completion& completion : waiting) completion.loader->CompleteRequest(completion.pixels.get());
}

}  // namespace Zeq::Services::Launcher
