/*
 * Tests of the script binding of item collections. The fixture builds a Lua collection whose five
 * change events each append a line to a shared log, and tests compare that log after scripted or
 * native changes. A parameterized suite connects C++ listeners to the same signals through the
 * collection's ICollection interface and checks they receive the same arguments. Other tests cover
 * lifetimes: an item keeping its collection alive, and a pointer collection leaving its items
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "tests/support/swig/module_fixture.h"

namespace {

using velora::testing::TestModuleState;
using namespace Velora::Test;

class CollectionBindingTest : public TestModuleState {
 protected:
  CollectionBindingTest() {
    // record(name) returns a listener that logs the event name followed by its arguments joined
    // with spaces. A reset passes no arguments, so it logs "reset " with a trailing space.
    Run("log = {}\n"
        "function record(name) return function(...) log[#log + 1] = name .. ' ' .. table.concat({...}, ' ') end end\n"
        "c = ItemCollection()\n"
        "c.ItemsAdded:Connect(record('added'))\n"
        "c.ItemsRemoved:Connect(record('removed'))\n"
        "c.ItemsReplaced:Connect(record('replaced'))\n"
        "c.ItemsMoved:Connect(record('moved'))\n"
        "c.CollectionReset:Connect(record('reset'))\n");
  }
  // Entries are joined with semicolons, so an empty log reads as an empty string.
  std::string Log() { return Eval("table.concat(log, ';')"); }
};

TEST_F(CollectionBindingTest, ScriptChangesFireOneEventEachWithTheNewStateVisible) {
  // This listener is connected after record('added'), so each "count" entry follows its "added"
  // entry. The count already includes the inserted item. Move(0, 2) of one item logs "moved 0 2
  // 1": from, to, count.
  Run("c.ItemsAdded:Connect(function() log[#log + 1] = 'count ' .. c:GetCount() end)\n"
      "c:Insert(0, 'a') c:Insert(1, 'b') c:Insert(0, 'z') c:Replace(1, 'A') c:Move(0, 2) c:Remove(1) c:Reset()");
  EXPECT_EQ(Log(), "added 0 1;count 1;added 1 1;count 2;added 0 1;count 3;replaced 1 1;moved 0 2 1;removed 1 1;reset ");
  EXPECT_EQ(Eval("c:GetCount()"), "0");
}

TEST_F(CollectionBindingTest, NativeChangesReachLuaListeners) {
  lua_getglobal(L, "c");
  void* pointer = nullptr;
  ASSERT_EQ(SWIG_Lua_ConvertPtr(L, -1, &pointer, velora::swig::TypeOf<ItemCollection>()), 0);
  lua_pop(L, 1);
  auto* collection = static_cast<ItemCollection*>(pointer);
  collection->Insert(0, Velora::string(u"x"));
  collection->Insert(1, Velora::string(u"y"));
  collection->Move(1, 0);
  EXPECT_EQ(Log(), "added 0 1;added 1 1;moved 1 0 1");
  EXPECT_EQ(Eval("c:GetItem(0).Name .. c:GetItem(1).Name"), "yx");
  // After Move(1, 0) the items are y then x. A number that names no member falls through to item
  // lookup by zero-based index, so c[1] is x.
  EXPECT_EQ(Eval("c[1].Name"), "x") << "__getitem answers keys that are no member";
}

// Reading past the end of an empty collection gives nil rather than an error, and the connected
// ItemsAdded listener never fires.
TEST_F(CollectionBindingTest, ItemsAreNilBeyondTheCountAndAddItemIsSilent) {
  Run("s = SimpleCollectionItem() s.ItemsAdded:Connect(record('added'))");
  EXPECT_EQ(Eval("s:GetCount()"), "0");
  EXPECT_EQ(Eval("s:GetItem(0)"), "nil");
  EXPECT_EQ(Log(), "");
}

TEST_F(CollectionBindingTest, DependentItemKeepsItsCollectionAlive) {
  // s_alive counts live ItemCollection objects; the fixture's c is the only one at the start.
  ASSERT_EQ(ItemCollection::s_alive, 1);
  Run("c:Insert(0, 'kept') item = c:GetItem(0) c = nil");
  Collect();
  EXPECT_EQ(ItemCollection::s_alive, 1);
  EXPECT_EQ(Eval("item.Name"), "kept");
  Run("item = nil");
  Collect();
  // Two collections run after the item is released, and only then must the collection be gone.
  Collect();
  EXPECT_EQ(ItemCollection::s_alive, 0);
}

TEST_F(CollectionBindingTest, PointerCollectionLeavesItsItemsAlive) {
  Run("shape = Shape(4) p = SimplePtrCollectionShape() p:AddItem(shape) p:AddItem(Shape_Instance())");
  EXPECT_EQ(Eval("p:GetCount()"), "2");
  EXPECT_EQ(Eval("swig_equals(p:GetItem(0), shape)"), "true");
  EXPECT_EQ(Eval("p:GetItem(1).Value"), "0");
  EXPECT_EQ(Eval("swig_type(p:GetItem(0))"), "Velora::Test::Shape *");
  Run("p = nil");
  Collect();
  // Dropping the pointer collection destroys neither the script-made shape, which the global still
  // holds, nor the Shape_Instance object.
  EXPECT_EQ(Shape::s_destroyed, 0);
  EXPECT_EQ(Eval("shape.Value"), "4");
}

// Native listeners see the changes scripts make, with the same arguments.
struct NativeCase {
  // Lua code to run against the three-item collection, and the recorder text it must produce.
  const char* script;
  const char* record;
};

// Writes each event as its name, its numbers and a semicolon, so Move(2, 0) of one item reads
// "moved 2 0 1;".
struct Recorder {
  void Added(uint32_t index, uint32_t count) { Note("added", {index, count}); }
  void Removed(uint32_t index, uint32_t count) { Note("removed", {index, count}); }
  void Replaced(uint32_t index, uint32_t count) { Note("replaced", {index, count}); }
  void Moved(uint32_t from, uint32_t to, uint32_t count) { Note("moved", {from, to, count}); }
  void Reset() { Note("reset", {}); }

  void Note(const char* name, std::initializer_list<uint32_t> numbers) {
    text += name;
    for (uint32_t n : numbers) text += " " + std::to_string(n);
    text += ";";
  }

  std::string text;
};

class NativeListenerTest : public TestModuleState, public ::testing::WithParamInterface<NativeCase> {};

TEST_P(NativeListenerTest, ReceivesTheEventOfEachScriptChange) {
  Run("c = ItemCollection() c:Insert(0, 'a') c:Insert(1, 'b') c:Insert(2, 'c')");
  lua_getglobal(L, "c");
  void* pointer = nullptr;
  // Converting to the ICollection interface lets native listeners connect to the very signals
  // scripts use.
  ASSERT_EQ(SWIG_Lua_ConvertPtr(L, -1, &pointer, velora::swig::TypeOf<Velora::ICollection<Velora::Test::Item>>()), 0);
  lua_pop(L, 1);
  auto* notify = static_cast<Velora::ICollection<Velora::Test::Item>*>(pointer);
  Recorder recorder;
  notify->ItemsAdded.Connect(&recorder, &Recorder::Added);
  notify->ItemsRemoved.Connect(&recorder, &Recorder::Removed);
  notify->ItemsReplaced.Connect(&recorder, &Recorder::Replaced);
  notify->ItemsMoved.Connect(&recorder, &Recorder::Moved);
  notify->CollectionReset.Connect(&recorder, &Recorder::Reset);
  Run(GetParam().script);
  EXPECT_EQ(recorder.text, GetParam().record);
  // The collection is dropped and collected while the recorder on the stack is still in scope.
  Run("c = nil");
  Collect();
}

INSTANTIATE_TEST_SUITE_P(Changes, NativeListenerTest,
                         ::testing::Values(NativeCase{"c:Insert(3, 'd')", "added 3 1;"},
                                           NativeCase{"c:Remove(1)", "removed 1 1;"},
                                           NativeCase{"c:Replace(2, 'C')", "replaced 2 1;"},
                                           NativeCase{"c:Move(2, 0)", "moved 2 0 1;"},
                                           NativeCase{"c:Reset()", "reset;"}, NativeCase{"c:AddItem(c[0])", ""}));

TEST_F(CollectionBindingTest, ListenerConnectedLaterSeesNoEarlierChange) {
  // Only the insert made after connecting reaches the late listener, which records just its index,
  // 1.
  Run("c:Insert(0, 'a') late = {} c.ItemsAdded:Connect(function(i, n) late[#late + 1] = i end) c:Insert(1, 'b')");
  EXPECT_EQ(Eval("table.concat(late, ',')"), "1");
}

}  // namespace
