#include "foundation/dispatch/dispatcher.h"

#include <map>

#include "foundation/base/text_exception.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"

namespace {

// The registered dispatchers by key.
ce::Mutex g_registryMutex;
std::map<int, Dispatcher*>* g_registry GUARDED_BY(g_registryMutex) = nullptr;

// The thread that registered the dispatcher under key 0; none while none is
// registered. Atomic, so that a check never waits for the registry's lock.
std::atomic<std::thread::id>& UiThread() {
  static std::atomic<std::thread::id> thread;
  return thread;
}

Dispatcher* Registered() REQUIRES(g_registryMutex) {
  if (g_registry == nullptr) return nullptr;
  const auto it = g_registry->find(0);
  return it == g_registry->end() ? nullptr : it->second;
}

}  // namespace

Dispatcher::Dispatcher() : queue_(Queue::ctor_args_list(), Queue::allocator_type(&nodes_)) {}

Dispatcher::~Dispatcher() = default;

void Dispatcher::SetInstance(int key, Dispatcher* dispatcher) {
  if (dispatcher == nullptr) return;
  ce::MutexLock lock(g_registryMutex);
  if (g_registry == nullptr) g_registry = new std::map<int, Dispatcher*>();
  if (g_registry->emplace(key, dispatcher).second && key == 0) UiThread().store(std::this_thread::get_id());
}

void Dispatcher::ClearInstances() {
  ce::MutexLock lock(g_registryMutex);
  if (g_registry != nullptr) g_registry->erase(0);
  UiThread().store(std::thread::id());
}

Dispatcher* Dispatcher::TryInstance() {
  ce::MutexLock lock(g_registryMutex);
  return Registered();
}

Dispatcher& Dispatcher::Instance() {
  Dispatcher* dispatcher = TryInstance();
  if (dispatcher == nullptr) throw Velora::TextException();
  return *dispatcher;
}

bool Dispatcher::Post(int32_t ownerId, boost::function<void()> callback) {
  // The registry lock stays held through the post, so that ClearInstances
  // (and the destruction that follows it) waits for a post under way.
  ce::MutexLock lock(g_registryMutex);
  Dispatcher* dispatcher = Registered();
  if (dispatcher == nullptr) return false;
  dispatcher->PostHere(ownerId, std::move(callback));
  return true;
}

int32_t Dispatcher::NewOwnerId() { return nextOwnerId_.fetch_add(1); }

void Dispatcher::PostHere(int32_t ownerId, boost::function<void()> callback) {
  {
    ce::MutexLock lock(queueMutex_);
    queue_.push_back(Entry{ownerId, true, std::move(callback)});
  }
  // Woken after the entry is in: every wake-up finds its entry queued, and
  // the UI thread is not held up on the queue lock while the message goes out.
  {
    ce::MutexLock lock(wakeUpMutex_);
    for (const auto& [number, slot] : wakeUpSlots_) slot();
  }
  condition_.notify_all();
}

bool Dispatcher::TakeFront(boost::function<void()>* callback) {
  ce::MutexLock lock(queueMutex_);
  if (queue_.empty()) return false;
  if (queue_.front().valid) callback->swap(queue_.front().callback);
  queue_.pop_front();
  return true;
}

bool Dispatcher::WaitAndTakeFront(boost::function<void()>* callback) {
  ce::MutexLock lock(queueMutex_);
  while (!stopWaiting_ && queue_.empty()) condition_.wait(queueMutex_);
  if (stopWaiting_) return false;
  if (queue_.front().valid) callback->swap(queue_.front().callback);
  queue_.pop_front();
  return true;
}

void Dispatcher::StopWaiting() {
  ce::MutexLock lock(queueMutex_);
  stopWaiting_ = true;
  condition_.notify_all();
}

void Dispatcher::ProcessOne() {
  VELORA_ASSERT(OnUiThread());
  boost::function<void()> callback;
  // Run without the lock: the callback may post again or cancel.
  if (TakeFront(&callback) && callback) callback();
}

void Dispatcher::Cancel(int32_t ownerId) {
  ce::MutexLock lock(queueMutex_);
  auto range = queue_.get<ByOwner>().equal_range(ownerId);
  for (auto it = range.first; it != range.second; ++it) it->valid = false;
}

size_t Dispatcher::QueuedCount() {
  ce::MutexLock lock(queueMutex_);
  return queue_.size();
}

int Dispatcher::ConnectWakeUp(std::function<void()> slot) {
  ce::MutexLock lock(wakeUpMutex_);
  const size_t queued = QueuedCount();
  for (size_t i = 0; i < queued; ++i) slot();
  wakeUpSlots_.emplace_back(nextWakeUpSlot_, std::move(slot));
  return nextWakeUpSlot_++;
}

void Dispatcher::DisconnectWakeUp(int slot) {
  ce::MutexLock lock(wakeUpMutex_);
  std::erase_if(wakeUpSlots_, [slot](const auto& entry) { return entry.first == slot; });
}

bool OnUiThread() {
  const std::thread::id ui = UiThread().load();
  return ui == std::thread::id() || ui == std::this_thread::get_id();
}

CWorkerThread::~CWorkerThread() {
  ce::MutexLock threadLock(threadMutex_);
  if (!thread_.joinable()) return;
  StopWaiting();
  thread_.join();
}

void CWorkerThread::Start() {
  ce::MutexLock threadLock(threadMutex_);
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void CWorkerThread::Run() {
  boost::function<void()> callback;
  while (WaitAndTakeFront(&callback)) {
    if (callback) callback();
    callback.clear();
  }
}
