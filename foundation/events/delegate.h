// One owned listener behind a plain holder: an event's count hook.
#pragma once

#include <memory>
#include <utility>

#include "foundation/events/event_handler.h"

namespace zentrix {

template <class Signature>
class delegate;

template <class... Args>
class delegate<void(Args...)> {
 public:
  using handler_type = detail::handler_base<void(Args...)>;

  delegate() = default;
  explicit delegate(handler_type* listener) : listener_(listener) {}
  delegate(const delegate&) = delete;
  delegate& operator=(const delegate&) = delete;

  // Takes the listener (null for none) and deletes the one held before.
  void Reset(handler_type* listener = nullptr) { listener_.reset(listener); }
  explicit operator bool() const { return listener_ != nullptr; }

  // Without a listener: nothing is called, Type is -1, nothing is equal and
  // the clone is null.
  void Invoke(Args... args) const {
    if (listener_) listener_->Invoke(std::forward<Args>(args)...);
  }
  int Type() const { return listener_ ? listener_->Type() : -1; }
  bool Equals(const handler_type& other) const { return listener_ && listener_->Equals(other); }
  handler_type* Clone() const { return listener_ ? listener_->Clone() : nullptr; }

 private:
  std::unique_ptr<handler_type> listener_;
};

}  // namespace zentrix
