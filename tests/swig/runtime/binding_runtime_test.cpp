/*
 * Tests of the SWIG-based Lua binding runtime against a test module. They cover exact error texts,
 * ownership and reference counting across the boundary, value copies, type names and typedefs,
 * inheritance, overload choice, number and text conversion, native exceptions, events, and how
 * module records are shared across repeated opens and across states. Every test runs on a
 * TestModuleState fixture, which supplies the state L and the Run, Eval, Failure and Collect
 * helpers used throughout.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "foundation/lua/lua_call.h"
#include "tests/support/swig/module_fixture.h"

namespace {

using velora::testing::TestModuleState;
using namespace Velora::Test;

class BindingRuntimeTest : public TestModuleState {};

struct ErrorCase {
  const char* code;
  const char* text;
};

class BindingErrorTest : public TestModuleState, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(BindingErrorTest, RaisesTheExactText) {
  Run("shape = Shape(5) square = Square() collection = ItemCollection()");
  // Every case runs on the globals shape, square and collection, and compares the raised message
  // verbatim.
  EXPECT_EQ(Failure(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, BindingErrorTest,
    ::testing::Values(ErrorCase{"shape.Describe()", "Invalid argument 1"},
                      ErrorCase{"shape.Describe(collection)", "Invalid argument 1"},
                      ErrorCase{"shape:IsNull(collection)", "Invalid argument 2"},
                      ErrorCase{"shape:Same(nil)", "Invalid argument 2"},
                      ErrorCase{"SetNativeCounter(shape)", "Invalid argument 1"},
                      ErrorCase{"shape.Name = 'x'", "Attempt to set immutable variable: Name"},
                      ErrorCase{"square.OnChanged = 1", "Attempt to set immutable variable: OnChanged"},
                      ErrorCase{"TestVersion = 4", "This variable is immutable"},
                      ErrorCase{"shape.Partner = collection",
                                "Error in Shape_Partner_set, expected a Velora::Test::Shape * at argument number 2\n"},
                      ErrorCase{"Kind()", "No matching function for overloaded 'Kind'"},
                      ErrorCase{"Kind(1, 2, 3)", "No matching function for overloaded 'Kind'"},
                      ErrorCase{"Shape(1, 2)", "No matching function for overloaded 'new_Shape'"},
                      ErrorCase{"shape.OnChanged:Connect()", "No matching function for overloaded 'ILuaEvent_Connect'"},
                      ErrorCase{"LooseItem(1)", "SWIG_Lua_NewDepPointerObj: invalid object at index 1"},
                      ErrorCase{"shape.Unknown = 1", "<nil>"}));

TEST_F(BindingRuntimeTest, NullResultsAreNil) {
  // A null pointer result reaches the script as nil, and nil is accepted where a pointer argument
  // is expected.
  EXPECT_EQ(Eval("NoShape()"), "nil");
  EXPECT_EQ(Eval("NoCounter()"), "nil");
  EXPECT_EQ(Eval("Shape():IsNull(nil)"), "true");
}

TEST_F(BindingRuntimeTest, CountedResultHoldsOneReferenceForTheScript) {
  // The native holder keeps one reference and the script object another. The count is 2 while c
  // lives, falls to 1 after collection, and clearing the holder releases the last reference.
  NativeCounter() = new Counter;
  Run("c = NativeCounter()");
  EXPECT_EQ(NativeCounter()->GetReferenceCount(), 2);
  EXPECT_EQ(Eval("c:Count()"), "2");
  Run("c = nil");
  Collect();
  EXPECT_EQ(NativeCounter()->GetReferenceCount(), 1);
  EXPECT_EQ(Counter::s_alive, 1);
  NativeCounter() = nullptr;
  EXPECT_EQ(Counter::s_alive, 0);
}

TEST_F(BindingRuntimeTest, CountedArgumentIsSharedWithNativeCode) {
  // After the script drops c, the native holder's reference is the only one left. Passing nil
  // releases it and destroys the counter.
  Run("c = Counter() SetNativeCounter(c) c = nil");
  Collect();
  ASSERT_NE(NativeCounter(), nullptr);
  EXPECT_EQ(NativeCounter()->GetReferenceCount(), 1);
  Run("SetNativeCounter(nil)");
  EXPECT_EQ(Counter::s_alive, 0);
}

TEST_F(BindingRuntimeTest, CountedObjectMadeByScriptDiesWithItsLastReference) {
  Run("c = Counter()");
  EXPECT_EQ(Counter::s_alive, 1);
  Run("c = nil");
  Collect();
  EXPECT_EQ(Counter::s_alive, 0);
}

TEST_F(BindingRuntimeTest, OwnedObjectIsDestroyedOnceUnlessDisowned) {
  // swig_disown leaves b's object to native code, so collecting a and b destroys only a, and the
  // test deletes b itself.
  Run("a = Shape() b = Shape() swig_disown(b)");
  lua_getglobal(L, "b");
  void* disowned = nullptr;
  ASSERT_EQ(SWIG_Lua_ConvertPtr(L, -1, &disowned, Shape::s_pvSwigType), 0);
  lua_pop(L, 1);
  Run("a = nil b = nil");
  Collect();
  EXPECT_EQ(Shape::s_destroyed, 1);
  delete static_cast<Shape*>(disowned);
  // Shape_Instance gives an object the script does not own, so collecting it adds no destruction.
  Run("s = Shape_Instance() s = nil");
  Collect();
  EXPECT_EQ(Shape::s_destroyed, 2) << "a reference never destroys";
}

TEST_F(BindingRuntimeTest, ValueResultsAreIndependentCopies) {
  // MakePoint returns by value, so changing p leaves q's X at 1. Two wrappers of the one
  // Shape_Instance compare equal under both swig_equals and ==. A non-object argument makes
  // swig_equals return no value at all, which select('#') counts as 0.
  Run("p = MakePoint(1, 2) q = MakePoint(1, 2) p.X = 9");
  EXPECT_EQ(Eval("q.X"), "1");
  EXPECT_EQ(Eval("swig_equals(p, q)"), "false");
  EXPECT_EQ(Eval("swig_equals(Shape_Instance(), Shape_Instance())"), "true");
  EXPECT_EQ(Eval("Shape_Instance() == Shape_Instance()"), "true");
  EXPECT_EQ(Eval("select('#', swig_equals(p, 1))"), "0");
}

TEST_F(BindingRuntimeTest, SwigTypeNamesValues) {
  // A typedef's name follows its type's name after a bar. An untyped userdata and plain Lua values
  // report their Lua kind instead.
  const struct {
    const char* value;
    const char* type;
  } cases[] = {
      {"Square()", "Velora::Test::Square *"},
      {"TEST_SHAPE", "Velora::Test::Shape *"},
      {"Shape_Instance().OnChanged", "zentrix::detail::ILuaEvent *"},
      {"SimplePtrCollectionShape()", "Velora::SimplePtrCollection<Velora::Test::Shape > *"},
      {"SimpleCollectionItem()", "Velora::SimpleCollection<Velora::Test::Item > *|ItemList *"},
      {"newproxy()", "userdata (unknown type)"},
      {"1", "number"},
      {"{}", "table"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(std::string("swig_type(") + c.value + ")"), c.type) << c.value;
}

TEST_F(BindingRuntimeTest, ATypedefIsAnAlternativeNameOfItsType) {
  swig_module_info* module = SWIG_Lua_GetModule(L);
  swig_type_info* list = velora::swig::TypeOf<Velora::SimpleCollection<Item>>();
  EXPECT_EQ(SWIG_TypeQueryModule(module, module, "ItemList*"), list);
  EXPECT_EQ(SWIG_TypeQueryModule(module, module, "Velora::SimpleCollection<Velora::Test::Item>*"), list);
  EXPECT_EQ(Eval("type(ItemCollection().AddItem)"), "function") << "a class reaches its base through the typedef";

  // Another module naming the same typedef adds nothing.
  static velora::swig::Module again = [] {
    velora::swig::Module m("again_svc");
    m.Typedef<Velora::SimpleCollection<Item>>("ItemList").Typedef<Velora::SimpleCollection<Item>>(" ItemList ");
    return m;
  }();
  EXPECT_STREQ(list->str, "Velora::SimpleCollection<Velora::Test::Item > *|ItemList *");
}

TEST_F(BindingRuntimeTest, DerivedClassHasBaseMembersAndHidesBaseMethods) {
  // Square overrides Describe and adds Side, while Value and Name come from Shape.
  Run("sq = Square() sq.Value = 4");
  EXPECT_EQ(Eval("sq:Describe()"), "square");
  EXPECT_EQ(Eval("sq.Value .. sq.Side .. sq.Name"), "43shape");
  EXPECT_EQ(Eval("sq:Add(2, 5)"), "7");
  // Base wrappers receive the Shape inside the Square, not the Square's address.
  EXPECT_EQ(Eval("Shape(1):IsNull(sq)"), "false");
  Run("shape = Shape() shape.Partner = sq");
  EXPECT_EQ(Eval("swig_equals(shape.Partner, sq)"), "false") << "the partner is the Shape part";
  EXPECT_EQ(Eval("shape.Partner:Describe()"), "square");
}

TEST_F(BindingRuntimeTest, ReferenceArgumentIsTheObjectItself) {
  Run("a = Shape() b = Shape()");
  EXPECT_EQ(Eval("a:Same(a)"), "true");
  EXPECT_EQ(Eval("a:Same(b)"), "false");
}

TEST_F(BindingRuntimeTest, DoubleUnderscoreMethodsBecomeMetamethodsWithTheMemberTables) {
  // The method that turns a point into the text "point" is attached only when the class's member
  // tables are first built by a member access. Later objects of the class share that metatable.
  Run("p = MakePoint(1, 2)");
  EXPECT_NE(Eval("p"), "point") << "the member tables are not built before a member is used";
  Run("local x = p.X");
  EXPECT_EQ(Eval("p"), "point");
  EXPECT_EQ(Eval("MakePoint(3, 4)"), "point") << "one metatable serves the class";
}

TEST_F(BindingRuntimeTest, UnknownMembersReadAsNil) {
  // Reading a name the class does not expose gives nil instead of raising.
  EXPECT_EQ(Eval("Shape().Missing"), "nil");
  EXPECT_EQ(Eval("Shape().GetValue"), "nil");
}

TEST_F(BindingRuntimeTest, NumbersAndTextCrossThroughTheBoundaryConversions) {
  // The results show rounding toward minus infinity (-0.5 gives -1), -1 wrapping to 4294967295 as
  // a 32-bit unsigned, and a non-number arriving as 0. Echo passes UTF-8 bytes through unchanged,
  // turns a table into empty text and turns a number into its digits.
  EXPECT_EQ(Eval("Floor(2.75)"), "2");
  EXPECT_EQ(Eval("Floor(-0.5)"), "-1");
  EXPECT_EQ(Eval("Unsigned(-1)"), "4294967295");
  EXPECT_EQ(Eval("Floor('x')"), "0");
  EXPECT_EQ(Eval("Half()"), "0.5");
  EXPECT_EQ(Eval("Echo('h\\195\\169')"), "h\xC3\xA9");
  EXPECT_EQ(Eval("Echo({})"), "");
  EXPECT_EQ(Eval("Echo(12)"), "12");
}

TEST_F(BindingRuntimeTest, ConstantsAndEnumerationsAreExactNumbers) {
  EXPECT_EQ(Eval("TEST_ANSWER"), "42");
  EXPECT_EQ(Eval("TEST_BIG"), "100000");
  // The constant must equal the binary fraction exactly, not a rounded decimal.
  EXPECT_EQ(Eval("TEST_THIRD == 21845 / 65536"), "true");
  EXPECT_EQ(Eval("TEST_TEXT .. TEST_CHAR"), "textx");
  EXPECT_EQ(Eval("Color_Red .. Color_Green .. Color_Blue"), "012");
  EXPECT_EQ(Eval("TestVersion"), "3");
}

TEST_F(BindingRuntimeTest, OverloadLooksAtTheDistinguishingArgumentOnly) {
  // Each candidate checks only the argument that tells it apart, so a Square matches the Shape
  // overload and a string falls through to the number one.
  EXPECT_EQ(Eval("Kind(Shape())"), "shape");
  EXPECT_EQ(Eval("Kind(Square())"), "shape");
  EXPECT_EQ(Eval("Kind(true)"), "boolean");
  EXPECT_EQ(Eval("Kind(3)"), "number");
  EXPECT_EQ(Eval("Kind('text')"), "number") << "the last candidate takes what no test matched";
  EXPECT_EQ(Eval("Kind(1, 2)"), "pair");
  EXPECT_EQ(Eval("Shape(6).Value"), "6");
}

TEST_F(BindingRuntimeTest, NativeExceptionIsParkedAndRethrownByTheNativeCaller) {
  // The exception thrown inside Fail is held while Lua unwinds, then thrown again by zentrix::Call
  // in C++, leaving the Lua stack empty. Under pcall the same failure is an ordinary Lua error.
  Run("function boom() Shape():Fail() end");
  lua_getglobal(L, "boom");
  EXPECT_THROW(
      {
        try {
          zentrix::Call(Context(), 0, 0);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "shape failure");
          throw;
        }
      },
      std::runtime_error);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(Eval("pcall(function() Shape():Fail() end)"), "false");
  EXPECT_EQ(Eval("Shape(2).Value"), "2") << "the state still works";
}

TEST_F(BindingRuntimeTest, EventAttributeConnectsLuaListeners) {
  // Each listener receives the new value. The one connected with an extra argument receives that
  // argument first, giving "c5". Reading OnChanged twice yields the same event object.
  Run("seen = {} shape = Shape() "
      "shape.OnChanged:Connect(function(v) seen[#seen + 1] = v end) "
      "shape.OnChanged:Connect(function(ctx, v) seen[#seen + 1] = ctx .. v end, 'c') "
      "shape.Value = 5");
  EXPECT_EQ(Eval("table.concat(seen, ',')"), "5,c5");
  EXPECT_EQ(Eval("swig_equals(shape.OnChanged, shape.OnChanged)"), "true");
}

TEST_F(BindingRuntimeTest, EventAttributeDisconnectsLuaListeners) {
  // Disconnecting the same function removes it, so only the first assignment is counted.
  Run("seen = 0 shape = Shape() function f() seen = seen + 1 end "
      "shape.OnChanged:Connect(f) shape.Value = 1 shape.OnChanged:Disconnect(f) shape.Value = 2");
  EXPECT_EQ(Eval("seen"), "1");
}

TEST_F(BindingRuntimeTest, EnginePushedObjectsGetTheirClass) {
  ASSERT_NE(Shape::s_pvSwigType, nullptr);
  Square square;
  // The push carries Shape's type, so scripts see a Shape, yet Describe still reaches Square's
  // override. The false last field means the script does not own the stack object.
  zentrix::PushScriptObject(L, {Shape::s_pvSwigType, static_cast<Shape*>(&square), false});
  lua_setglobal(L, "pushed");
  EXPECT_EQ(Eval("pushed:Describe()"), "square");
  EXPECT_EQ(Eval("swig_type(pushed)"), "Velora::Test::Shape *");

  // With ownership true, collecting the only reference destroys the new Shape.
  zentrix::PushScriptObject(L, {Shape::s_pvSwigType, new Shape, true});
  lua_pop(L, 1);
  Collect();
  EXPECT_EQ(Shape::s_destroyed, 1) << "an owned push is destroyed by the class destructor";
}

TEST_F(BindingRuntimeTest, RequireAnswersTheModuleName) {
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  // Registering the opener as a preload lets require run it, and require's result is the module's
  // name.
  lua_pushcfunction(L, luaopen_test);
  lua_setfield(L, -2, "test_svc");
  lua_pop(L, 2);
  EXPECT_EQ(Eval("require('test_svc')"), "test_svc");
}

TEST_F(BindingRuntimeTest, OpeningTwiceChangesNoTypeAndASecondStateSharesTheRecords) {
  // Opening the module again in the same state must leave its type count and module list
  // untouched. A fresh state opened with it shares the same process-wide records, so the cached
  // Shape type pointer stays the same.
  swig_module_info* module = TestModule().Record();
  const size_t types = module->size;
  swig_module_info* next = module->next;
  swig_type_info* shapeType = Shape::s_pvSwigType;
  luaopen_test(L);
  EXPECT_EQ(module->size, types);
  EXPECT_EQ(module->next, next);
  EXPECT_EQ(SWIG_Lua_GetModule(L), module);

  lua_State* second = lua_extras::NewState();
  luaL_openlibs(second);
  luaopen_test(second);
  EXPECT_EQ(Shape::s_pvSwigType, shapeType);
  ASSERT_EQ(luaL_dostring(second, "return Square():Describe() .. TEST_ANSWER"), 0);
  EXPECT_STREQ(lua_tostring(second, -1), "square42");
  lua_close(second);
}

TEST_F(BindingRuntimeTest, SecondModuleJoinsTheStatesListOnceAndReachesBasesOfTheFirst) {
  // Opening extra twice links it into the state's circular module list only once: test points to
  // extra and extra back to test. Circle, declared by extra, takes Describe from a base in the
  // first module.
  swig_module_info* test = TestModule().Record();
  swig_module_info* extra = ExtraModule().Record();
  luaopen_extra(L);
  luaopen_extra(L);
  EXPECT_EQ(SWIG_Lua_GetModule(L), test);
  EXPECT_EQ(test->next, extra);
  EXPECT_EQ(extra->next, test);
  EXPECT_NE(SWIG_TypeQueryModule(test, test, "_p_Velora__Test__Circle"), nullptr);
  EXPECT_EQ(Eval("Circle().Radius"), "2");
  EXPECT_EQ(Eval("Circle():Describe()"), "base");
  EXPECT_EQ(Eval("Kind(Circle())"), "shape") << "the first module's wrappers take the second module's objects";
}

TEST_F(BindingRuntimeTest, TypesAreFoundByMangledAndDisplayName) {
  // Lookup accepts either the mangled name or the display name without the space before the star.
  // An unknown name gives null.
  swig_module_info* module = SWIG_Lua_GetModule(L);
  EXPECT_EQ(SWIG_TypeQueryModule(module, module, "_p_Velora__Test__Shape"), Shape::s_pvSwigType);
  EXPECT_EQ(SWIG_TypeQueryModule(module, module, "Velora::Test::Shape*"), Shape::s_pvSwigType);
  EXPECT_NE(SWIG_TypeQueryModule(module, module, "_p_Velora__SimpleCollectionTVelora__Test__Item_t"), nullptr);
  EXPECT_EQ(SWIG_TypeQueryModule(module, module, "Velora::Test::Missing *"), nullptr);
}

}  // namespace
