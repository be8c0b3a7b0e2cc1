// Every sequential generator class of "messaging_svc" reaches an engine list
// as the list's sequential generator: a script hands one to
// ListControl:SetSequentialGenerator of the core module, which takes it as
// that engine type, not as the class the script made.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <memory>
#include <string>

#include "foundation/lists/lua_sequential_generator.h"
#include "foundation/lists/sequential_item_generator_base.h"
#include "foundation/lists/sequential_library_generator.h"
#include "foundation/lists/simple_collection.h"
#include "platform/nuvex/sequential_generator.h"
#include "services/messaging/swig/messaging_script_module.h"
#include "services/messaging/threaded_message.h"
#include "swig/runtime/binding_values.h"
#include "swig/runtime/swig_runtime.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

using Velora::database::IThreadedMessage;
using Generator = nuvex::SequentialItemGeneratorBase<IThreadedMessage>;
using Conversation = Velora::SimplePtrCollection<IThreadedMessage>;

// Only opens "messaging_svc" in a fresh script state; each test makes its own generators.
class SequentialClassesState : public ::testing::Test {
 protected:
  void SetUp() override {
    lua_pushcfunction(script_.L, luaopen_messaging_svc);
    ASSERT_EQ(lua_pcall(script_.L, 0, 0, 0), 0);
  }
  velora::testing::LuaScript script_;
};

class SequentialGeneratorClassTest : public SequentialClassesState,
                                     public ::testing::WithParamInterface<const char*> {};

// The script object converts to the shared base class and, through the runtime, to the engine's
// ISequentialGenerator interface. That interface pointer must equal the base pointer cast in C++,
// since any other address would hand the list an object of the wrong type.
TEST_P(SequentialGeneratorClassTest, PassesAsTheEngineListsSequentialGenerator) {
  script_.Run(std::string("generator = ") + GetParam());
  lua_getglobal(script_.L, "generator");
  Generator* generator = velora::swig::ToObject<Generator>(script_.L, -1);
  ASSERT_NE(generator, nullptr);
  void* converted = nullptr;
  EXPECT_EQ(SWIG_Lua_ConvertPtr(script_.L, -1, &converted, velora::swig::TypeOf<nuvex::ISequentialGenerator>()), 0);
  EXPECT_EQ(converted, static_cast<nuvex::ISequentialGenerator*>(generator));
  lua_pop(script_.L, 1);
}

// The constructor arguments are the smallest each class takes: no collection, and for the library
// class also no library, an empty name and -1.
INSTANTIATE_TEST_SUITE_P(Classes, SequentialGeneratorClassTest,
                         ::testing::Values("SequentialLibraryGeneratorIThreadedMessage(nil, nil, '', -1)",
                                           "LUASequentialGeneratorIThreadedMessage(nil)"));

// A generator made natively and handed to a script as its own script object:
// the script sees the class that was made, with that class's own members,
// and letting go of the object leaves the generator to native code.
struct OwnScriptObjectCase {
  const char* name;
  // Builds the generator natively over the given conversation.
  Generator* (*make)(Conversation*);
  // The runtime's type name for the class as swig_type reports it.
  const char* type;
  const char* ownMember;  // a member of that class alone; "" for none
};

class OwnScriptObjectTest : public SequentialClassesState, public ::testing::WithParamInterface<OwnScriptObjectCase> {};

TEST_P(OwnScriptObjectTest, IsOfItsOwnClassAndNotOwnedByTheScript) {
  boost::intrusive_ptr<Conversation> conversation(new Conversation);
  std::unique_ptr<Generator> generator(GetParam().make(conversation.get()));
  // The test's pointer and the generator each hold a reference to the conversation, so the count
  // is 2.
  ASSERT_EQ(conversation->GetReferenceCount(), 2);
  zentrix::PushScriptObject(script_.L, generator->CreateScriptObject());
  lua_setglobal(script_.L, "made");
  EXPECT_EQ(script_.Eval("swig_type(made)"), GetParam().type);
  EXPECT_EQ(script_.Eval("made.Collection:GetCount()"), "0");
  // The base class has neither member, and each subclass exposes only its own one, so any other
  // member must read nil.
  for (const char* member : {"SetHeaderComponent", "CreateComponentFromLibrary"}) {
    EXPECT_EQ(script_.Eval(std::string("type(made.") + member + ")"),
              std::string(member) == GetParam().ownMember ? "function" : "nil")
        << member;
  }
  // The count is still 2 after the script's object is collected, so the script did not delete the
  // generator. The unique_ptr still owns it.
  script_.Run("made = nil; collectgarbage('collect')");
  EXPECT_EQ(conversation->GetReferenceCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Classes, OwnScriptObjectTest,
    ::testing::Values(OwnScriptObjectCase{"base",
                                          [](Conversation* c) { return new Generator(c); },
                                          "nuvex::SequentialItemGeneratorBase<Velora::database::IThreadedMessage > *",
                                          ""},
                      OwnScriptObjectCase{"library",
                                          [](Conversation* c) -> Generator* {
                                            return new nuvex::SequentialLibraryGenerator<IThreadedMessage>(
                                                c, nullptr, u"", -1);
                                          },
                                          "nuvex::SequentialLibraryGenerator<Velora::database::IThreadedMessage > *",
                                          "SetHeaderComponent"},
                      OwnScriptObjectCase{"script",
                                          [](Conversation* c) -> Generator* {
                                            return new nuvex::LUASequentialGenerator<IThreadedMessage>(c);
                                          },
                                          "nuvex::LUASequentialGenerator<Velora::database::IThreadedMessage > *",
                                          "CreateComponentFromLibrary"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
