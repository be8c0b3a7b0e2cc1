// The base of background work: a counted object whose work runs on a thread
// of its own (Start) or on the shared image pool (pooled_task.h), and whose
// one event, OnComplete, always fires on the UI thread through the
// dispatcher. Each holder keeps a reference: the script object, a started
// thread until its completion has run, a pool job until its completion has
// run. So a task whose script object is gone still completes, fires and is
// only then destroyed.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/base/ref_counted.h"
#include "foundation/events/event.h"
#include "foundation/lua/script_object.h"
#include "services/common/async/task_priority.h"

namespace Velora::IO {

class AsyncTask : public RefCounted, public zentrix::IGetScriptObject {
 public:
  AsyncTask() = default;
  // Neither cancels nor waits: a running thread holds a reference, so only
  // that thread's own end or a dropped completion can get here with one set,
  // and the thread is then let go.
  ~AsyncTask() override;
  AsyncTask(const AsyncTask&) = delete;
  AsyncTask& operator=(const AsyncTask&) = delete;

  // Runs Run() on a new thread at the task's priority; false while a thread
  // of the task runs or when none can be made. UI thread.
  bool Start();
  // Stops caring about the running thread: waits for it to end, and neither
  // its completion nor one already posted fires OnComplete. Does nothing
  // without a thread (a pool job runs on regardless). UI thread.
  void Cancel();
  bool IsRunning() const { return m_hTaskThread.load() != nullptr; }

  TaskPriority::Value GetPriority() const { return m_priority.load(); }
  // Takes effect at the next Start; while a thread runs the engine's check
  // reports it and the value is stored all the same.
  void SetPriority(TaskPriority::Value priority);

  // Fired on the UI thread with the task and the result (1 success, 0
  // failure), once per finished piece of work.
  zentrix::event<void(zentrix::SwigScriptObject, int)> OnComplete;

  // Hands the work's result over and fires OnComplete. UI thread.
  void FireComplete(int result);

 protected:
  // The work on the task's thread: 1 success, 0 failure.
  virtual int Run() = 0;
  // Runs on the UI thread just before OnComplete fires for a thread's work:
  // where a task moves what Run made into the state scripts see.
  virtual void Deliver(int /*result*/) {}
  // For Run: the task's thread was cancelled (or none runs).
  bool IsCancelled() const { return m_hTaskThread.load() == nullptr; }

 private:
  struct TaskThread;
  static void ThreadMain(AsyncTask* task, TaskThread* thread, uint64_t generation);
  void OnTaskFinished(TaskThread* thread, uint64_t generation, int result);

  // The running thread; null when none runs, which is also the mark that it
  // was cancelled. Exchanged atomically by Cancel, read by the thread.
  std::atomic<TaskThread*> m_hTaskThread{nullptr};
  std::atomic<TaskPriority::Value> m_priority{TaskPriority::Normal};
  // Counts the starts, so that a completion posted by a thread that was
  // cancelled meanwhile can never be taken for a later thread's. UI thread.
  uint64_t m_generation = 0;
};

}  // namespace Velora::IO
