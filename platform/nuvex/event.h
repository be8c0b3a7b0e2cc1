// The engine's notifications: plain C++ listeners called in connection order.
// The program adapts its own event template on its side of the interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ce/annotated_mutex.h"

namespace nuvex {

using ConnectionId = uint64_t;

// A listener may connect or disconnect listeners (itself included) while the
// event fires, and assertion reports arrive from platform threads: a firing
// calls the listeners connected when it began, less those disconnected since.
template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  ConnectionId Connect(Listener listener) {
    ce::MutexLock lock(mutex_);
    slots_.push_back(std::make_shared<Slot>(++lastId_, std::move(listener)));
    return lastId_;
  }

  // An unknown id changes nothing.
  void Disconnect(ConnectionId id) {
    ce::MutexLock lock(mutex_);
    std::erase_if(slots_, [id](const std::shared_ptr<Slot>& slot) {
      if (slot->id != id) return false;
      slot->connected = false;
      return true;
    });
  }

  void Fire(Args... args) const {
    std::vector<std::shared_ptr<Slot>> snapshot;
    {
      ce::MutexLock lock(mutex_);
      snapshot = slots_;
    }
    for (const auto& slot : snapshot) {
      if (slot->connected) slot->listener(args...);
    }
  }

 private:
  struct Slot {
    Slot(ConnectionId slotId, Listener slotListener) : id(slotId), listener(std::move(slotListener)) {}
    ConnectionId id;
    Listener listener;
    std::atomic<bool> connected{true};
  };

  // The listeners and the last connection id; never held while a listener runs.
  mutable ce::Mutex mutex_;
  std::vector<std::shared_ptr<Slot>> slots_ GUARDED_BY(mutex_);
  ConnectionId lastId_ GUARDED_BY(mutex_) = 0;
};

}  // namespace nuvex
