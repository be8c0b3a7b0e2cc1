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
#include <mutex>
#include <thread>

#include <boost/function.hpp>
#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/signals2/signal.hpp>

class Dispatcher {
 public:
  struct Entry {
    int32_t ownerId;
    mutable bool valid;  // cleared by a cancel, which leaves the entry queued
    boost::function<void()> callback;
  };

  Dispatcher();
  virtual ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // The process-wide registration; the application uses key 0. A second
  // dispatcher for a taken key is ignored.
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
  // Runs or drops the entry at the front (once per message 1026).
  void ProcessOne();
  void Cancel(int32_t ownerId);
  size_t QueuedCount();

  // Fired once for every post, under the queue lock: the slot must only post
  // a window message.
  boost::signals2::connection ConnectWakeUp(const std::function<void()>& slot);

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
      Entry, boost::multi_index::indexed_by<
                 boost::multi_index::sequenced<>,
                 boost::multi_index::hashed_non_unique<boost::multi_index::tag<ByOwner>,
                                                       boost::multi_index::member<Entry, int32_t, &Entry::ownerId>>>>;

  boost::signals2::signal<void()> wakeUp_;
  std::mutex queueMutex_;
  // Waited on with the queue's own lock, so that no post slips between a
  // drainer's look at the queue and its wait.
  std::condition_variable condition_;
  bool stopWaiting_ = false;
  Queue queue_;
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

  std::mutex threadMutex_;
  std::thread thread_;
};
