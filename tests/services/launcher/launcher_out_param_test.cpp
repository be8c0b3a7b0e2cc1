// The launcher module's out-parameter classes as a script handler uses them:
// get and value read the native slot, set and value write it, and set with
// an object of another type is refused and leaves the slot as it was.
#include <gtest/gtest.h>

#include <string>

#include "foundation/lists/out_param.h"
#include "platform/nuvex/list_item.h"
#include "platform/nuvex/vector3.h"
#include "platform/nuvex/vector3f.h"
#include "services/launcher/swig/launcher_script_module.h"
#include "swig/runtime/binding_values.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

// The three slots a firing event hands out, the objects a script stores in
// them, and the module open in one state.
class LauncherOutParamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module is opened through lua_pcall, so an error raised while it registers comes back as
    // a nonzero status and stops SetUp instead of unwinding through the test.
    lua_pushcfunction(script_.L, luaopen_launcher_svc);
    ASSERT_EQ(lua_pcall(script_.L, 0, 0, 0), 0);
    // The globals are exposed only after the module is open, each under the type descriptor that
    // the script's calls check it against.
    Expose("rowOut", &rowOut_, out_param<nuvex::IListItem*>::s_pvSwigType);
    Expose("wholeOut", &wholeOut_, out_param<nuvex::Vector3>::s_pvSwigType);
    Expose("fractionOut", &fractionOut_, out_param<nuvex::Vector3F>::s_pvSwigType);
    // The item is cast to its interface first, because a base-class pointer can sit at a different
    // address from the derived object. The script must hold the address that matches the IListItem
    // descriptor, which is also the address Slots compares rowSlot_ against.
    Expose("row", static_cast<nuvex::IListItem*>(&row_), velora::swig::TypeOf<nuvex::IListItem>());
    Expose("whole", &whole_, velora::swig::TypeOf<nuvex::Vector3>());
    Expose("fraction", &fraction_, velora::swig::TypeOf<nuvex::Vector3F>());
  }

  // Wraps the object with an ownership flag of 0, so the script never frees these fixture members.
  // A failed ASSERT returns only from Expose, but the failure is still recorded, and the streamed
  // name shows which global had no type.
  void Expose(const char* name, void* object, swig_type_info* type) {
    ASSERT_NE(type, nullptr) << name;
    SWIG_Lua_NewPointerObj(script_.L, object, type, 0);
    lua_setglobal(script_.L, name);
  }

  // The three slots as one line: the row stored (row, other or none) and
  // the axes of both vectors.
  std::string Slots() const {
    // "other" covers the starting &other_ and any other pointer that is neither row_ nor null.
    const char* stored = rowSlot_ == nullptr ? "none" : rowSlot_ == &row_ ? "row" : "other";
    // std::to_string prints the float axes with six decimals, so 7 reads "7.000000" and 0.5 reads
    // "0.500000".
    return std::string(stored) + " " + std::to_string(wholeSlot_.x) + "," + std::to_string(wholeSlot_.y) + "," +
           std::to_string(wholeSlot_.z) + " " + std::to_string(fractionSlot_.x) + "," +
           std::to_string(fractionSlot_.y) + "," + std::to_string(fractionSlot_.z);
  }

  nuvex::ComponentListItem row_;
  // other_ is the row slot's starting value, so storing row_ or nil shows as a change.
  nuvex::ComponentListItem other_;
  nuvex::Vector3 whole_{1, -2, 3};
  nuvex::Vector3F fraction_{0.5f, 1.5f, -2.25f};
  nuvex::IListItem* rowSlot_ = &other_;
  // The vector slots start at 7,8,9, values that neither whole_ nor fraction_ holds, so every
  // write shows.
  nuvex::Vector3 wholeSlot_{7, 8, 9};
  nuvex::Vector3F fractionSlot_{7, 8, 9};
  // Declared after the slots they are built from, since members are initialized in declaration
  // order.
  out_param<nuvex::IListItem*> rowOut_{rowSlot_};
  out_param<nuvex::Vector3> wholeOut_{wholeSlot_};
  out_param<nuvex::Vector3F> fractionOut_{fractionSlot_};
  // Declared last, so it is destroyed first, before the objects its globals wrap.
  velora::testing::LuaScript script_;
};

struct WriteCase {
  const char* script;
  const char* slots;
};

TEST_F(LauncherOutParamTest, SetAndAssigningValueWriteTheSlot) {
  const WriteCase cases[] = {
      {"rowOut:set(row)", "row 7,8,9 7.000000,8.000000,9.000000"},
      {"rowOut.value = row", "row 7,8,9 7.000000,8.000000,9.000000"},
      {"rowOut:set(nil)", "none 7,8,9 7.000000,8.000000,9.000000"},
      {"rowOut.value = nil", "none 7,8,9 7.000000,8.000000,9.000000"},
      {"wholeOut:set(whole)", "other 1,-2,3 7.000000,8.000000,9.000000"},
      {"wholeOut.value = whole", "other 1,-2,3 7.000000,8.000000,9.000000"},
      {"fractionOut:set(fraction)", "other 7,8,9 0.500000,1.500000,-2.250000"},
      {"fractionOut.value = fraction", "other 7,8,9 0.500000,1.500000,-2.250000"},
  };
  // Every case starts from the same slots; without the reset, one case's write would show in the
  // next case's line.
  for (const WriteCase& c : cases) {
    rowSlot_ = &other_;
    wholeSlot_ = {7, 8, 9};
    fractionSlot_ = {7, 8, 9};
    script_.Run(c.script);
    EXPECT_EQ(Slots(), c.slots) << c.script;
  }
}

TEST_F(LauncherOutParamTest, GetAndValueReadTheSlotAsItIsNow) {
  const char* const reads[] = {"get()", "value"};
  for (const char* read : reads) {
    rowSlot_ = &row_;
    wholeSlot_ = {4, 5, 6};
    fractionSlot_ = {0.25f, 0.5f, 0.75f};
    // "get()" starts with 'g' and becomes the method call ":get()"; "value" becomes the field read
    // ".value".
    const std::string suffix = std::string(read[0] == 'g' ? ":" : ".") + read;
    // swig_equals compares the wrapped objects, so the read must give back row_ itself.
    EXPECT_EQ(script_.Eval("swig_equals(rowOut" + suffix + ", row)"), "true") << read;
    EXPECT_EQ(script_.Eval("swig_type(wholeOut" + suffix + ")"), "nuvex::Vector3 *") << read;
    EXPECT_EQ(script_.Eval("swig_type(fractionOut" + suffix + ")"), "nuvex::Vector3F *") << read;

    // Both reads are kept as globals, pushed one at a time and converted from the stack top, then
    // the two pushed values are popped together.
    script_.Run("wholeRead, fractionRead = wholeOut" + suffix + ", fractionOut" + suffix);
    lua_getglobal(script_.L, "wholeRead");
    const auto* wholeRead = velora::swig::ToObject<nuvex::Vector3>(script_.L, -1);
    lua_getglobal(script_.L, "fractionRead");
    const auto* fractionRead = velora::swig::ToObject<nuvex::Vector3F>(script_.L, -1);
    lua_pop(script_.L, 2);
    ASSERT_NE(wholeRead, nullptr) << read;
    ASSERT_NE(fractionRead, nullptr) << read;
    EXPECT_EQ(*wholeRead, (nuvex::Vector3{4, 5, 6})) << read;
    EXPECT_EQ(*fractionRead, (nuvex::Vector3F{0.25f, 0.5f, 0.75f})) << read;

    rowSlot_ = nullptr;
    EXPECT_EQ(script_.Eval("rowOut" + suffix), "nil") << read;
  }
}

struct RefusalCase {
  const char* script;
  const char* error;
};

// Slots are not reset between cases, so a case that wrote would also fail every check after it.
// Argument 2 is the value because self is argument 1. The row slot's error names its setter even
// for an assignment to value.
TEST_F(LauncherOutParamTest, AnObjectOfAnotherTypeIsRefusedAndTheSlotKept) {
  const RefusalCase cases[] = {
      {"rowOut:set(whole)", "Error in out_paramIListItemp_2_set, expected a nuvex::IListItem * at argument number 2\n"},
      {"rowOut:set(rowOut)",
       "Error in out_paramIListItemp_2_set, expected a nuvex::IListItem * at argument number 2\n"},
      {"rowOut:set('row')", "Error in out_paramIListItemp_2_set, expected a nuvex::IListItem * at argument number 2\n"},
      {"rowOut.value = fraction",
       "Error in out_paramIListItemp_2_set, expected a nuvex::IListItem * at argument number 2\n"},
      {"wholeOut:set(fraction)", "Invalid argument 2"},
      {"fractionOut:set(whole)", "Invalid argument 2"},
      {"fractionOut.value = 5", "Invalid argument 2"},
  };
  for (const RefusalCase& c : cases) {
    EXPECT_EQ(script_.Failure(c.script), c.error) << c.script;
    EXPECT_EQ(Slots(), "other 7,8,9 7.000000,8.000000,9.000000") << c.script;
  }
}

}  // namespace
