// The change notification of every service object: listeners called in
// connection order when the owner fires. Native code connects functions,
// member functions and other events; scripts connect Lua functions, each
// with an optional context value, through the script face.
#pragma once

#include <list>
#include <memory>

#include "foundation/dispatch/ui_thread.h"
#include "foundation/events/delegate.h"
#include "foundation/events/event_handler.h"
#include "foundation/events/lua_event.h"
#include "foundation/events/lua_handler.h"
#include "foundation/lua/lua_function.h"
#include "platform/ce/velora_assert.h"

namespace zentrix {

template <class Signature>
class event;

template <class... Args>
class event<void(Args...)> : public detail::handler_base<void(Args...)>, public detail::ILuaEvent {
 public:
  using handler_type = detail::handler_base<void(Args...)>;
  // Receives the number of listeners after every accepted connection.
  using count_hook_type = detail::handler_base<void(unsigned int)>;

  event() = default;
  event(const event&) = delete;
  event& operator=(const event&) = delete;
  // Destroying an event while it fires is not supported.
  ~event() override = default;

  // Takes the listener unless an equal one is connected; then it answers
  // false and the listener stays the caller's. Should the count hook throw,
  // the listener is connected and the event's.
  bool Connect(handler_type* listener) {
    if (!Insert(listener)) return false;
    NotifyCount();
    return true;
  }
  bool Connect(void (*function)(Args...)) { return Own(new detail::function_handler<void(Args...)>(function)); }
  template <class Object>
  bool Connect(Object* object, void (Object::*member)(Args...)) {
    return Own(new detail::member_handler<Object, void(Args...)>(object, member));
  }

  // Removes the connected listener equal to the probe, if any; while firing
  // it is only marked, and deleted when the firing is over. The probe stays
  // the caller's. A listener already marked is passed over: it is on its way
  // out, and an equal one connected after it is the one meant.
  void Disconnect(const handler_type& probe) {
    for (auto at = listeners_.begin(); at != listeners_.end(); ++at) {
      handler_type& listener = **at;
      if (!listener.connected || !listener.Equals(probe)) continue;
      if (firing_ > 0) {
        listener.connected = false;
        ++marked_;
      } else {
        listeners_.erase(at);
      }
      return;
    }
  }
  void Disconnect(void (*function)(Args...)) { Disconnect(detail::function_handler<void(Args...)>(function)); }
  template <class Object>
  void Disconnect(Object* object, void (Object::*member)(Args...)) {
    Disconnect(detail::member_handler<Object, void(Args...)>(object, member));
  }

  // The script face. Nil and values that are not functions connect nothing.
  void Connect(LuaFunction function, LuaFunction context) override { ConnectScript(function, context); }
  void Connect(LuaFunction function) override { ConnectScript(function, LuaFunction()); }
  void Disconnect(LuaFunction function, LuaFunction context) override { DisconnectScript(function, context); }
  void Disconnect(LuaFunction function) override { DisconnectScript(function, LuaFunction()); }

  // Takes the hook (null for none), deleting the one before.
  void SetCountHook(count_hook_type* hook) { hook_.Reset(hook); }
  template <class Object>
  void SetCountHook(Object* object, void (Object::*member)(unsigned int)) {
    hook_.Reset(new detail::member_handler<Object, void(unsigned int)>(object, member));
  }

  // Calls every connected listener in connection order; one connected during
  // the firing is called in it too, one disconnected before its turn is not.
  // On the UI thread only: the listener list has no lock, and listeners run
  // script code.
  void Fire(Args... args) {
    VELORA_ASSERT(OnUiThread());
    if (listeners_.empty()) return;
    const FiringScope scope(*this);
    // No node is unlinked while any firing runs, so the node a walk stands on
    // stays valid whatever the listener does; end() is read again each step
    // so that appended listeners are reached.
    for (auto at = listeners_.begin(); at != listeners_.end(); ++at) {
      handler_type* listener = at->get();
      if (listener->connected) listener->Invoke(args...);
    }
  }
  void operator()(Args... args) { Fire(args...); }

  bool IsFiring() const { return firing_ > 0; }
  // Connected listeners only.
  unsigned int GetCount() const { return static_cast<unsigned int>(listeners_.size()) - marked_; }

  // As a listener of another event: re-fires this one.
  void Invoke(Args... args) override { Fire(args...); }
  // A new event with a clone of each connected listener, without the hook.
  handler_type* Clone() const override {
    auto copy = std::make_unique<event>();
    for (const auto& listener : listeners_) {
      if (listener->connected) copy->Append(std::unique_ptr<handler_type>(listener->Clone()));
    }
    return copy.release();
  }
  int Type() const override { return detail::kEventHandler; }
  bool Equals(const handler_type& other) const override { return &other == this; }

 private:
  // The phone's event has a plain firing flag, so a listener that fires the
  // same event again ends the inner walk by clearing it, and the outer walk
  // then deletes nodes under a walk still running: a depth count keeps every
  // removal for the end of the outermost firing.
  class FiringScope {
   public:
    explicit FiringScope(event& owner) : owner_(owner) { ++owner_.firing_; }
    ~FiringScope() {
      if (--owner_.firing_ == 0 && owner_.marked_ > 0) owner_.Sweep();
    }
    FiringScope(const FiringScope&) = delete;
    FiringScope& operator=(const FiringScope&) = delete;

   private:
    event& owner_;
  };

  bool HasConnected(const handler_type& listener) const {
    for (const auto& existing : listeners_) {
      if (existing->connected && existing->Equals(listener)) return true;
    }
    return false;
  }

  // Appends the listener unless an equal one is connected; the event owns it
  // only when this answers true (a failing allocation leaves it the caller's).
  bool Insert(handler_type* listener) {
    if (HasConnected(*listener)) return false;
    listeners_.emplace_back(listener);
    listener->connected = true;
    return true;
  }
  void Append(std::unique_ptr<handler_type> listener) {
    listener->connected = true;
    listeners_.push_back(std::move(listener));
  }

  // Connects a listener made here; refused, it is deleted.
  bool Own(handler_type* listener) {
    std::unique_ptr<handler_type> owned(listener);
    if (!Insert(owned.get())) return false;
    owned.release();
    NotifyCount();
    return true;
  }

  void NotifyCount() {
    if (hook_) hook_.Invoke(GetCount());
  }

  void ConnectScript(const LuaFunction& function, const LuaFunction& context) {
    if (!detail::IsScriptListener(function)) return;
    Own(new detail::lua_handler<void(Args...)>(function, context));
  }

  void DisconnectScript(const LuaFunction& function, const LuaFunction& context) {
    if (!detail::IsScriptListener(function)) return;
    Disconnect(detail::lua_handler<void(Args...)>(function, context));
  }

  void Sweep() {
    listeners_.remove_if([](const std::unique_ptr<handler_type>& listener) { return !listener->connected; });
    marked_ = 0;
  }

  int firing_ = 0;  // depth of nested firings
  unsigned int marked_ = 0;
  std::list<std::unique_ptr<handler_type>> listeners_;
  delegate<void(unsigned int)> hook_;
};

}  // namespace zentrix
