/*
 * Gives ItemCollection its changes, each firing the one event that describes it, keeps the native
 * objects tests share with Lua, and declares three binding modules. TestModule declares classes,
 * collections, free functions, an overloaded function, constants and an enumeration once and opens
 * them into any Lua state given to luaopen_test. ExtraModule declares Circle over Shape from the
 * test module and a late base, Tagged, which luaopen_tags declares. Each module is a
 * function-local static, built on its first use and reused for later states.
 */
#include "tests/support/swig/test_module.h"

#include "swig/lists/collection_binding.h"

namespace Velora::Test {

// Filled in through the Slot the Shape class declares below.
swig_type_info* Shape::s_pvSwigType = nullptr;

void ItemCollection::Insert(uint32_t index, const Velora::string& name) {
  // The item goes before `index`; an index equal to the size appends. The event fires after the
  // change, so handlers see the new contents.
  m_items.insert(m_items.begin() + index, Item(name));
  ItemsAdded.Fire(index, 1);
}

void ItemCollection::Remove(uint32_t index) {
  m_items.erase(m_items.begin() + index);
  ItemsRemoved.Fire(index, 1);
}

void ItemCollection::Replace(uint32_t index, const Velora::string& name) {
  m_items[index] = Item(name);
  ItemsReplaced.Fire(index, 1);
}

void ItemCollection::Move(uint32_t from, uint32_t to) {
  // Copied before erasing, and `to` counts in the shortened list: [a, b, c] with Move(0, 2) gives
  // [b, c], then [b, c, a].
  Item moved = m_items[from];
  m_items.erase(m_items.begin() + from);
  m_items.insert(m_items.begin() + to, moved);
  ItemsMoved.Fire(from, to, 1);
}

void ItemCollection::Reset() {
  m_items.clear();
  // One reset event replaces a removal event per item.
  CollectionReset.Fire();
}

Shape& TheShape() {
  static Shape shape;
  return shape;
}

boost::intrusive_ptr<Counter>& NativeCounter() {
  // Empty until SetNativeCounter fills it, so tests can watch Counter's reference count while
  // native code also holds it.
  static boost::intrusive_ptr<Counter> counter;
  return counter;
}

namespace {

// Answers the same static object each time, for identity checks from Lua.
Shape* GetTheShape() { return &TheShape(); }
Shape* NoShape() { return nullptr; }
boost::intrusive_ptr<Counter> GetNativeCounter() { return NativeCounter(); }
boost::intrusive_ptr<Counter> NoCounter() { return nullptr; }
void SetNativeCounter(boost::intrusive_ptr<Counter> counter) { NativeCounter() = counter; }
Point MakePoint(int32_t x, int32_t y) { return Point{x, y}; }
// Floor and Unsigned hand back their argument, so a test sees how a Lua number converts to int32_t
// or uint32_t.
int32_t Floor(int32_t value) { return value; }
uint32_t Unsigned(uint32_t value) { return value; }
double Half() { return 0.5; }
Velora::string Echo(const Velora::string& text) { return text; }
// Hands out an item as living inside argument 1, whatever that is.
Item* LooseItem(int32_t) {
  static Item item(Velora::string(u"loose"));
  return &item;
}
int32_t Version() { return 3; }

const char* KindShape(Shape*) { return "shape"; }
const char* KindBool(bool) { return "boolean"; }
const char* KindNumber(int32_t) { return "number"; }
const char* KindPair(int32_t, int32_t) { return "pair"; }

using velora::swig::Case;
using velora::swig::Dependent;
using velora::swig::Function;

// Lists every declaration the module exposes; Slot stores Shape's type info in
// Shape::s_pvSwigType.
velora::swig::Module Declare() {
  velora::swig::Module m("test_svc");
  m.Class<Shape>("Shape", "Velora::Test::Shape")
      .Constructor(velora::swig::Overload<"new_Shape",
                                          Case<0, velora::swig::Construct<Shape>>,
                                          Case<1, velora::swig::Construct<Shape, int32_t>>>)
      .Method<&Shape::Describe>("Describe")
      .Method<&Shape::IsNull>("IsNull")
      .Method<&Shape::Same>("Same")
      .Method<&Shape::Add>("Add")
      .Method<&Shape::Fail>("Fail")
      .Attribute<&Shape::GetName>("Name")
      .Attribute<&Shape::GetValue, &Shape::SetValue>("Value")
      .Attribute<&Shape::GetPartner, &Shape::SetPartner>("Partner")
      .Event<&Shape::Changed>("OnChanged")
      .Static<&GetTheShape>("Instance")
      .Slot(&Shape::s_pvSwigType);
  m.Class<Square>("Square", "Velora::Test::Square")
      .Base<Shape>()
      .Constructor<>()
      .Method<&Square::Describe>("Describe")
      .Attribute<&Square::GetSide>("Side");
  m.Class<Counter>("Counter", "Velora::Test::Counter").Constructor<>().Method<&Counter::Count>("Count");
  m.Class<Point>("Point", "Velora::Test::Point")
      .Attribute<&Point::GetX, &Point::SetX>("X")
      .Method<&Point::ToText>("__tostring");
  m.Class<Item>("Item", "Velora::Test::Item").Attribute<&Item::GetName>("Name");
  Velora::bindings::DeclareCollection<Item>(m, "Item", "Velora::Test::Item");
  Velora::bindings::DeclareSimpleCollection<Item>(m, "Item", "Velora::Test::Item");
  // A typedef of a base: ItemCollection still finds its base by the base's own name.
  m.Typedef<SimpleCollection<Item>>("ItemList");
  Velora::bindings::DeclareCollection<Shape, velora::swig::Reference>(m, "Shape", "Velora::Test::Shape");
  Velora::bindings::DeclareSimplePtrCollection<Shape>(m, "Shape", "Velora::Test::Shape");
  m.Class<ItemCollection>("ItemCollection", "Velora::Test::ItemCollection")
      .Base<SimpleCollection<Item>>()
      .Ancestor<ICollection<Item>>()
      .Constructor<>()
      .Method<&ItemCollection::Insert>("Insert")
      .Method<&ItemCollection::Remove>("Remove")
      .Method<&ItemCollection::Replace>("Replace")
      .Method<&ItemCollection::Move>("Move")
      .Method<&ItemCollection::Reset>("Reset")
      .Method<&ItemCollection::GetItem, Dependent>("__getitem");
  // Among the one-argument cases of Kind, the first two check that argument 1 is a Shape object or
  // a boolean, and the third has no check; two arguments go to KindPair.
  m.Function<&NoShape>("NoShape")
      .Function<&GetNativeCounter>("NativeCounter")
      .Function<&NoCounter>("NoCounter")
      .Function<&SetNativeCounter>("SetNativeCounter")
      .Function<&MakePoint>("MakePoint")
      .Function<&Floor>("Floor")
      .Function<&Unsigned>("Unsigned")
      .Function<&Half>("Half")
      .Function<&Echo>("Echo")
      .Function<&LooseItem, Dependent>("LooseItem")
      .Function("Kind",
                velora::swig::Overload<"Kind",
                                       Case<1, Function<&KindShape>, 1, velora::swig::IsObject<Shape>>,
                                       Case<1, Function<&KindBool>, 1, velora::swig::IsBoolean>,
                                       Case<1, Function<&KindNumber>>,
                                       Case<2, Function<&KindPair>>>)
      .Variable<&Version>("TestVersion")
      .Integer("TEST_ANSWER", 42)
      .Integer("TEST_BIG", 100000)
      .Float("TEST_THIRD", 1.0 / 3.0)
      .String("TEST_TEXT", "text")
      .Character("TEST_CHAR", 'x')
      .Pointer("TEST_SHAPE", &TheShape())
      .Enumeration<Color::Value>(
          "Color", "Velora::Test::Color::Value", {{"Red", Color::Red}, {"Green", Color::Green}, {"Blue", Color::Blue}});
  return m;
}

}  // namespace

velora::swig::Module& TestModule() {
  // A function-local static, built once on the first call even when several threads call at once.
  static velora::swig::Module module = Declare();
  return module;
}

int luaopen_test(lua_State* L) { return TestModule().Open(L); }

velora::swig::Module& ExtraModule() {
  static velora::swig::Module module = [] {
    velora::swig::Module m("extra_svc");
    m.Class<Circle>("Circle", "Velora::Test::Circle")
        .Base<Shape>()
        .LateBase<Tagged>("Tagged")
        .Constructor<>()
        .Attribute<&Circle::GetRadius>("Radius");
    return m;
  }();
  return module;
}

int luaopen_extra(lua_State* L) { return ExtraModule().Open(L); }

namespace {

// Takes a Tagged reference, so a Circle given from Lua must be converted to its second base, which
// lies at another address than the object itself.
int32_t TagOf(Tagged& tagged) { return tagged.tag; }

}  // namespace

int luaopen_tags(lua_State* L) {
  static velora::swig::Module module = [] {
    velora::swig::Module m("tags_svc");
    m.Class<Tagged>("Tagged", "Velora::Test::Tagged")
        .Attribute("Tag", velora::swig::FieldGetter<&Tagged::tag>, SWIG_Lua_set_immutable);
    m.Function<&TagOf>("TagOf");
    return m;
  }();
  return module.Open(L);
}

}  // namespace Velora::Test
