// The listeners of an event: the interface every kind shares (the event
// itself is one, so that events connect to events) and the two native kinds,
// a plain function and a member function of an object.
#pragma once

#include <utility>

namespace zentrix::detail {

// What Type() answers for each kind; the engine's events use the same numbers.
enum HandlerType : int { kFunctionHandler = 0, kMemberHandler = 1, kLuaHandler = 2, kEventHandler = 3 };

template <class Signature>
class handler_base;

template <class... Args>
class handler_base<void(Args...)> {
 public:
  virtual ~handler_base() = default;
  virtual void Invoke(Args... args) = 0;
  // A new listener equal to this one.
  virtual handler_base* Clone() const = 0;
  virtual int Type() const = 0;
  // Always false for listeners of different kinds.
  virtual bool Equals(const handler_base& other) const = 0;

  // True while live; false marks a listener disconnected while its event was
  // firing, skipped and deleted once the firing is over.
  bool connected = false;
};

template <class Signature>
class function_handler;

template <class... Args>
class function_handler<void(Args...)> final : public handler_base<void(Args...)> {
 public:
  using Base = handler_base<void(Args...)>;
  using Function = void (*)(Args...);

  explicit function_handler(Function function) : function_(function) {}

  void Invoke(Args... args) override { function_(std::forward<Args>(args)...); }
  Base* Clone() const override { return new function_handler(function_); }
  int Type() const override { return kFunctionHandler; }
  bool Equals(const Base& other) const override {
    const auto* same = dynamic_cast<const function_handler*>(&other);
    return same != nullptr && same->function_ == function_;
  }

 private:
  Function function_;
};

template <class Object, class Signature>
class member_handler;

template <class Object, class... Args>
class member_handler<Object, void(Args...)> final : public handler_base<void(Args...)> {
 public:
  using Base = handler_base<void(Args...)>;
  using Member = void (Object::*)(Args...);

  member_handler(Object* object, Member member) : object_(object), member_(member) {}

  void Invoke(Args... args) override { (object_->*member_)(std::forward<Args>(args)...); }
  Base* Clone() const override { return new member_handler(object_, member_); }
  int Type() const override { return kMemberHandler; }
  // Handlers of other classes are never equal, though they share the kind.
  bool Equals(const Base& other) const override {
    const auto* same = dynamic_cast<const member_handler*>(&other);
    return same != nullptr && same->object_ == object_ && same->member_ == member_;
  }

 private:
  Object* object_;
  Member member_;
};

}  // namespace zentrix::detail
