/*
 * Holds one MessageQueue that Create makes with no owner; the new thread adopts it, and any thread
 * may use Post and PostQuit on it through the shared pointer.
 */
#include "platform/ce/windows/thread_queue.h"

#include "platform/ce/time/clock.h"
#include "platform/ce/windows/message_queue.h"

namespace ce {

ThreadQueue::ThreadQueue() : queue_(detail::MessageQueue::Create()) {}

ThreadQueue::~ThreadQueue() = default;

bool ThreadQueue::AdoptOnThisThread() const { return detail::MessageQueue::Adopt(queue_); }

void ThreadQueue::Post(UINT message, WPARAM wParam, LPARAM lParam) const {
  // With no window, the message goes to the owning thread itself.
  queue_->Post(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}});
}

void ThreadQueue::PostQuit(int exitCode) const { queue_->Quit(exitCode); }

}  // namespace ce
