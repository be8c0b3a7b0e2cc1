#include "services/common/async/async_task.h"

#include <latch>
#include <system_error>
#include <thread>

#include <boost/intrusive_ptr.hpp>

#include "foundation/dispatch/dispatcher.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "platform/nuvex/debug.h"
#include "services/common/async/thread_priority.h"

namespace Velora::IO {

// A started thread and the latch it waits behind until Start has finished
// with it: the thread runs nothing before the task has recorded it.
struct AsyncTask::TaskThread {
  std::latch started{1};
  std::thread thread;
};

AsyncTask::~AsyncTask() {
  TaskThread* thread = m_hTaskThread.exchange(nullptr);
  if (thread == nullptr) return;
  thread->thread.detach();
  delete thread;
}

bool AsyncTask::Start() {
  VELORA_ASSERT(OnUiThread());
  if (m_hTaskThread.load() != nullptr) return false;
  auto* thread = new TaskThread;
  const uint64_t generation = ++m_generation;
  m_hTaskThread.store(thread);
  // The thread's reference; should no thread come, dropping it may end the
  // task, so nothing of the task is touched after that.
  AddRef();
  try {
    thread->thread = std::thread(ThreadMain, this, thread, generation);
  } catch (const std::system_error&) {
    m_hTaskThread.store(nullptr);
    delete thread;
    Release();
    return false;
  }
  thread->started.count_down();
  return true;
}

void AsyncTask::ThreadMain(AsyncTask* task, TaskThread* thread, uint64_t generation) {
  // Adopts the reference Start took for this thread.
  boost::intrusive_ptr<AsyncTask> self(task, false);
  thread->started.wait();
  const TaskPriority::Value priority = self->m_priority.load();
  if (priority != TaskPriority::Normal) ApplyThreadPriority(priority);
  int result = 0;
  try {
    result = self->Run();
  } catch (...) {
    // An exception leaving a thread ends the process; a failed run is a 0.
    result = 0;
  }
  if (self->m_hTaskThread.load() != thread) return;  // cancelled: the reference goes here
  Dispatcher* dispatcher = Dispatcher::TryInstance();
  const int32_t ownerId = dispatcher != nullptr ? dispatcher->NewOwnerId() : 0;
  // The posted call carries the thread's reference; a post that finds no
  // dispatcher drops it with the call.
  Dispatcher::Post(ownerId, [self, thread, generation, result] { self->OnTaskFinished(thread, generation, result); });
}

void AsyncTask::OnTaskFinished(TaskThread* thread, uint64_t generation, int result) {
  VELORA_ASSERT(OnUiThread());
  if (generation != m_generation) return;
  TaskThread* expected = thread;
  if (!m_hTaskThread.compare_exchange_strong(expected, nullptr)) return;
  // The thread posted this as its last act; joining only waits for its return.
  thread->thread.join();
  delete thread;
  Deliver(result);
  FireComplete(result);
}

void AsyncTask::FireComplete(int result) {
  VELORA_ASSERT(OnUiThread());
  OnComplete.Fire(GetScriptObject(), result);
}

void AsyncTask::Cancel() {
  TaskThread* thread = m_hTaskThread.exchange(nullptr);
  if (thread == nullptr) return;
  if (thread->thread.get_id() == std::this_thread::get_id()) {
    thread->thread.detach();  // cancelled from its own Run: it ends by itself
  } else {
    thread->thread.join();
  }
  delete thread;
}

void AsyncTask::SetPriority(TaskPriority::Value priority) {
  // The report names the image loader's header and the line under which
  // this check is known.
  if (IsRunning()) nuvex::Debug::AssertFailure(u"!m_hTaskThread", u"io/imageloader", 69);
  m_priority.store(priority);
}

}  // namespace Velora::IO
