// A message queue made before the thread that will own it starts, so that
// its creator can post to the thread at any time: a message or a quit posted
// before the thread has run a single line still reaches its GetMessageW loop.
#pragma once

#include <memory>

#include "platform/ce/windows/windows.h"

namespace ce {

namespace detail {
class MessageQueue;
}

class ThreadQueue {
 public:
  ThreadQueue();
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  // On the new thread, before any other message call there: the queue
  // becomes the thread's own. False when the thread already had one.
  bool AdoptOnThisThread() const;
  // A message for the owner thread itself (no window), as its GetMessageW
  // takes it; any thread, any time.
  void Post(UINT message, WPARAM wParam, LPARAM lParam) const;
  // WM_QUIT for the owner thread's GetMessageW; any thread, any time.
  void PostQuit(int exitCode) const;

 private:
  std::shared_ptr<detail::MessageQueue> queue_;
};

}  // namespace ce
