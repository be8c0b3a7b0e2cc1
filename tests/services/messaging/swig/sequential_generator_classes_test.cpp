// Every sequential generator class of "messaging_svc" reaches an engine list
// as the list's sequential generator: a script hands one to
// ListControl:SetSequentialGenerator of the core module, which takes it as
// that engine type, not as the class the script made.
#include <gtest/gtest.h>

#include <string>

#include "foundation/lists/sequential_item_generator_base.h"
#include "platform/nuvex/sequential_generator.h"
#include "services/messaging/swig/messaging_script_module.h"
#include "services/messaging/threaded_message.h"
#include "swig/runtime/binding_values.h"
#include "swig/runtime/swig_runtime.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

using Generator = nuvex::SequentialItemGeneratorBase<Velora::database::IThreadedMessage>;

class SequentialGeneratorClassTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    lua_pushcfunction(script_.L, luaopen_messaging_svc);
    ASSERT_EQ(lua_pcall(script_.L, 0, 0, 0), 0);
  }
  velora::testing::LuaScript script_;
};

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

INSTANTIATE_TEST_SUITE_P(Classes, SequentialGeneratorClassTest,
                         ::testing::Values("SequentialLibraryGeneratorIThreadedMessage(nil, nil, '', -1)",
                                           "LUASequentialGeneratorIThreadedMessage(nil)"));

}  // namespace
