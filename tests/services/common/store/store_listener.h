// Counts the fires of a store's change event and where they ran.
#pragma once

#include <thread>
#include <vector>

#include "foundation/events/event.h"

namespace velora::testing {

struct ChangeListener {
  void Changed() { threads.push_back(std::this_thread::get_id()); }
  void Watch(zentrix::event<void()>* event) { event->Connect(this, &ChangeListener::Changed); }
  int count() const { return static_cast<int>(threads.size()); }

  std::vector<std::thread::id> threads;
};

}  // namespace velora::testing
