// A task whose work runs on the shared image pool (image_loader.h) instead of
// a thread of its own. What the work makes on the worker is handed to the UI
// thread as a delivery that runs just before OnComplete fires, so that
// nothing a script may be looking at is written off the UI thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "services/common/async/async_task.h"

namespace Velora::IO {

class PooledTask : public AsyncTask {
 protected:
  friend class ImageLoader;

  // The work on a pool worker: 1 success, 0 failure. `deliver`, when set,
  // runs on the UI thread before OnComplete.
  virtual int RunInPool(std::function<void()>& deliver) = 0;

  // The task's current pool job; 0 none. Set by the UI thread when queuing,
  // cleared by the worker when the job is done.
  std::atomic<uint64_t> m_jobId{0};
};

}  // namespace Velora::IO
