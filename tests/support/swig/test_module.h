// A module of small classes that exercises every path of the binding
// runtime: a base and a derived class with a second base (so converting
// needs pointer adjustment), a counted class, a value type, a collection
// with dependent items, an overloaded function, read-only and event
// attributes, constants and an enumeration.
#pragma once

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <stdexcept>

#include "foundation/lists/simple_collection.h"
#include "foundation/strings/bstring.h"
#include "swig/runtime/binding_module.h"

namespace Velora::Test {

class Tagged {
 public:
  virtual ~Tagged() = default;
  int32_t tag = 7;
};

class Shape {
 public:
  Shape() = default;
  explicit Shape(int32_t value) : m_value(value) {}
  virtual ~Shape() { ++s_destroyed; }

  Velora::string GetName() const { return Velora::string(u"shape"); }
  virtual Velora::string Describe() { return Velora::string(u"base"); }
  int32_t GetValue() const { return m_value; }
  void SetValue(int32_t value) {
    m_value = value;
    Changed.Fire(value);
  }
  Shape* GetPartner() const { return m_partner; }
  void SetPartner(Shape* partner) { m_partner = partner; }
  bool IsNull(Shape* other) { return other == nullptr; }
  bool Same(const Shape& other) const { return &other == this; }
  int32_t Add(int32_t a, int32_t b) { return a + b; }
  void Fail() { throw std::runtime_error("shape failure"); }

  zentrix::event<void(int32_t)> Changed;

  static swig_type_info* s_pvSwigType;
  static inline int s_destroyed = 0;

 private:
  int32_t m_value = 0;
  Shape* m_partner = nullptr;
};

class Square : public Tagged, public Shape {
 public:
  Velora::string Describe() override { return Velora::string(u"square"); }
  int32_t GetSide() const { return 3; }
};

class Counter : public RefCounted {
 public:
  Counter() { ++s_alive; }
  ~Counter() override { --s_alive; }
  int32_t Count() const { return GetReferenceCount(); }
  static inline int s_alive = 0;
};

// Declared by a second module, over a base from the first and a late base
// whose class a third module declares.
class Circle : public Shape, public Tagged {
 public:
  int32_t GetRadius() const { return 2; }
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  int32_t GetX() const { return x; }
  void SetX(int32_t value) { x = value; }
  const char* ToText() const { return "point"; }
};

struct Color {
  enum Value { Red = 0, Green = 1, Blue = 2 };
};

class Item {
 public:
  explicit Item(const Velora::string& name) : m_name(name) {}
  Velora::string GetName() const { return m_name; }

 private:
  Velora::string m_name;
};

// A producer: every change fires the one event that describes it.
class ItemCollection : public SimpleCollection<Item> {
 public:
  ItemCollection() { ++s_alive; }
  ~ItemCollection() override { --s_alive; }
  void Insert(uint32_t index, const Velora::string& name);
  void Remove(uint32_t index);
  void Replace(uint32_t index, const Velora::string& name);
  void Move(uint32_t from, uint32_t to);
  void Reset();
  static inline int s_alive = 0;
};

// Shared with native code, as a service would hold them.
Shape& TheShape();
boost::intrusive_ptr<Counter>& NativeCounter();

velora::swig::Module& TestModule();
int luaopen_test(lua_State* L);
velora::swig::Module& ExtraModule();
int luaopen_extra(lua_State* L);
// The class "Tagged" (attribute Tag) and the function TagOf(tagged).
int luaopen_tags(lua_State* L);

}  // namespace Velora::Test
