// The process's icon service: one icon thread takes requests for the shell
// icon of a file in arrival order, makes its pixels and keeps the pixels of
// the 80 most recently used paths, so that a path asked for again is
// answered on the calling thread. Every request of an AsyncIconLoader
// completes on the UI thread through the dispatcher, where the engine image
// is made; requests without a loader only fill the cache.
//
// The thread ends itself after a quiet while and starts again with the next
// request. Made on the first frame (or the first request) and ended by the
// program's exit handler before the dispatcher goes; no thread is ever
// killed: a stop flag ends it, and one that does not end in time is let go.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "foundation/strings/bstring.h"
#include "platform/ce/annotated_mutex.h"
#include "services/launcher/async_icon_loader.h"
#include "services/launcher/icon_cache.h"
#include "services/launcher/icon_clock.h"
#include "services/launcher/icon_loader_settings.h"
#include "services/launcher/icon_pixels.h"

namespace Zeq::Services::Launcher {

class IconLoader {
 public:
  static constexpr size_t kCacheCapacity = 80;
  // Completions handed to the UI thread at once while requests are served
  // back to back.
  static constexpr size_t kCompletionBatch = 16;
  // How long the end waits for the icon thread before letting it go.
  static constexpr std::chrono::milliseconds kStopTimeout{5000};
  // The pixels of a file's icon, null when it has none; runs on the icon thread.
  using IconSource = std::function<std::shared_ptr<const IconPixels>(const Velora::string& path)>;

  // The loader of the process with the device's settings and the shell's
  // icons, made at the first call, which preloads every Start Menu
  // shortcut's icon. UI thread.
  static IconLoader& Instance();
  static IconLoader* TryInstance();
  // Ends the loader of the process when there is one (the exit handler).
  static void Shutdown();

  IconLoader(const IconLoaderSettings& settings, std::shared_ptr<IconClock> clock, IconSource source);
  // Stops the icon thread and waits for it at most kStopTimeout; requests
  // still queued are dropped here, without completion. UI thread.
  ~IconLoader();
  IconLoader(const IconLoader&) = delete;
  IconLoader& operator=(const IconLoader&) = delete;

  // Queues the request, or answers it from the cache at once (renewing the
  // entry's last use); the loader, when there is one, completes later
  // through the dispatcher. Always true. UI thread.
  bool RequestIcon(AsyncIconLoader* loader, const Velora::string& path);
  // Requests every Start Menu shortcut's icon without a loader, writing
  // "Preload Icons. count = N" and "Icon : NAME" on the debug output.
  void Preload();

  bool IsCached(const Velora::string& path) const;
  size_t GetCacheSize() const;

 private:
  struct Request {
    boost::intrusive_ptr<AsyncIconLoader> loader;  // null for a preload
    Velora::string path;
  };
  struct Completion {
    boost::intrusive_ptr<AsyncIconLoader> loader;
    std::shared_ptr<const IconPixels> pixels;  // null: no icon
  };
  // Shared with the icon thread, so that one let go at the end still finds
  // its locks and queue. The two locks are never held together.
  struct State {
    IconLoaderSettings settings;
    std::shared_ptr<IconClock> clock;
    IconSource source;
    int32_t ownerId = 0;  // the dispatcher tag of the completions; nobody cancels it

    ce::Mutex queueLock;                 // guards the fields below up to cacheLock
    std::condition_variable_any wake;    // a request came, or the thread must stop
    std::condition_variable_any exited;  // the icon thread ended
    std::deque<Request> queue GUARDED_BY(queueLock);
    bool running GUARDED_BY(queueLock) = false;   // an icon thread runs or is being started
    bool stopping GUARDED_BY(queueLock) = false;  // the loader ends
    bool firstRun GUARDED_BY(queueLock) = true;   // no icon thread has run yet

    mutable ce::Mutex cacheLock;  // guards the cache
    IconCache cache GUARDED_BY(cacheLock){kCacheCapacity};

    // Requests served and waiting for the UI thread, in the order served.
    // One post runs all that wait when it comes, so that a thread serving
    // requests back to back wakes the UI thread once a batch, not per icon.
    ce::Mutex doneLock;  // guards the fields below
    std::vector<Completion> done GUARDED_BY(doneLock);
    bool donePosted GUARDED_BY(doneLock) = false;  // a post to run them is under way
  };

  static void IconThread(std::shared_ptr<State> state);
  static void Serve(const std::shared_ptr<State>& state, Request request);
  // Queues the completion for the UI thread; a full batch is posted.
  static void Complete(const std::shared_ptr<State>& state, Completion completion);
  // Posts what waits, unless a post is already under way.
  static void PostCompletions(const std::shared_ptr<State>& state);
  // The posted call: completes every request that waits. UI thread.
  static void RunCompletions(State& state);
  void StartThread();

  std::shared_ptr<State> state_;
  std::jthread thread_;  // started, joined and let go on the UI thread only
};

}  // namespace Zeq::Services::Launcher
