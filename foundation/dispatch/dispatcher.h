// Brings work onto the UI thread. Any thread posts a callback tagged with its
// owner's id; every post fires the wake-up signal (the application turns it
// into window message 1026) and the UI thread runs one entry per message. An
// owner cancels its queued callbacks in its destructor; cancelled entries
// are dropped unrun when they reach the front.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <thread>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

#include "platform/ce/annotated_mutex.h"

class Dispatcher {
 public:
  struct Entry {
    int32_t ownerId;
    mutable bool valid;                        // cleared by a cancel, which leaves the entry queued
    mutable boost::function<void()> callback;  // moved out when the entry leaves
  };

  Dispatcher();
  virtual ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // The process-wide registration; the application uses key 0, and the
  // thread that registers it is the UI thread (ui_thread.h) until it is
  // cleared. A second dispatcher for a taken key is ignored.
  static void SetInstance(int key, Dispatcher* dispatcher);
  static void ClearInstances();
  static Dispatcher* TryInstance();
  // Throws a text-less standard exception when none is registered.
  static Dispatcher& Instance();

  // Posts to the registered dispatcher from any thread. With none registered
  // (before start-up, after shutdown) the callback is dropped and false
  // answered; the registration cannot go away while a post is under way.
  static bool Post(int32_t ownerId, boost::function<void()> callback);

  // A fresh owner id, one atomic step on any thread.
  int32_t NewOwnerId();
  // Appends to this dispatcher's queue.
  void PostHere(int32_t ownerId, boost::function<void()> callback);
  // Runs or drops the entry at the front (once per message 1026), on the UI
  // thread.
  void ProcessOne();
  void Cancel(int32_t ownerId);
  size_t QueuedCount();

  // Fired once for every post, after its entry is queued: a slot must only
  // post a window message. A slot connected while entries are queued is
  // fired once for each of them at once, so that none waits for a later post.
  // Answers the slot's number, for DisconnectWakeUp.
  int ConnectWakeUp(std::function<void()> slot);
  void DisconnectWakeUp(int slot);

 protected:
  // For a thread that drains the queue: waits for an entry and takes it off
  // (`callback` set only for a valid one); false once StopWaiting was called.
  bool WaitAndTakeFront(boost::function<void()>* callback);
  void StopWaiting();

 private:
  // Takes the front entry off the queue; true when one was there.
  bool TakeFront(boost::function<void()>* callback);

  struct ByOwner {};
  using Queue = boost::multi_index_container<
      Entry,
      boost::multi_index::indexed_by<
          boost::multi_index::sequenced<>,
          boost::multi_index::hashed_non_unique<boost::multi_index::tag<ByOwner>,
                                                boost::multi_index::member<Entry, int32_t, &Entry::ownerId>>>,
      std::pmr::polymorphic_allocator<Entry>>;

  // The wake-up signal: its own small lock over its slots, since it is fired
  // for every post and only the application connects to it.
  ce::Mutex wakeUpMutex_;
  std::vector<std::pair<int, std::function<void()>>> wakeUpSlots_ GUARDED_BY(wakeUpMutex_);
  int nextWakeUpSlot_ GUARDED_BY(wakeUpMutex_) = 1;
  // The queue, its node pool and the drainer's stop request.
  ce::Mutex queueMutex_;
  // Waited on with the queue's own lock, so that no post slips between a
  // drainer's look at the queue and its wait.
  std::condition_variable_any condition_;
  bool stopWaiting_ GUARDED_BY(queueMutex_) = false;
  // Every post makes a node and every run frees one, always under the queue
  // lock: a pool of the dispatcher's own recycles them without locking.
  std::pmr::unsynchronized_pool_resource nodes_ GUARDED_BY(queueMutex_);
  Queue queue_ GUARDED_BY(queueMutex_);
  std::atomic<int32_t> nextOwnerId_{0};
};

// A dispatcher whose queue is drained by a thread of its own.
class CWorkerThread : public Dispatcher {
 public:
  CWorkerThread() = default;
  ~CWorkerThread() override;

  void Start();

 private:
  void Run();

  ce::Mutex threadMutex_;  // the drainer, started once
  std::thread thread_ GUARDED_BY(threadMutex_);
};
