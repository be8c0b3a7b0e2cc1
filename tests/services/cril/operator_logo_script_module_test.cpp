// The operator logo as a script reaches it through "cril_svc".
#include "services/cril/swig/cril_script_module.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/registry/registry.h"
#include "platform/phone/sim.h"
#include "services/cril/operator_logo.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"
#include "tests/support/picture_fixture.h"

namespace {

using Zeq::Services::CRIL::kOperatorLogoKey;

class OperatorLogoScriptTest : public velora::testing::MachineStatusTest {
 protected:
  void SetUp() override {
    MachineStatusTest::SetUp();
    // Registers cril_svc in the script's state; lua_settop then drops whatever the opener left on
    // the stack.
    luaopen_cril_svc(script_.L);
    lua_settop(script_.L, 0);
  }
  void TearDown() override {
    script_.Close();
    MachineStatusTest::TearDown();
  }

  ce::DebugOutputCapture debug_{true};
  velora::testing::LuaScript script_;
};

TEST_F(OperatorLogoScriptTest, AScriptHearsTheLogoAndReadsTheSetting) {
  // The identity's first five characters name the 00101 sub-key, which holds the logo path.
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, kSimStateKey, u"Identity", u"001019"), S_OK);
  const std::u16string network = std::u16string(kOperatorLogoKey) + u"\\00101";
  ASSERT_EQ(RegistrySetString(HKEY_LOCAL_MACHINE, network.c_str(), u"Logo", u"\\logo.png"), S_OK);
  // The script reads this back as logo.OperatorName.Value, 1.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kOperatorLogoKey, u"EnableOperatorName", 1), S_OK);
  velora::testing::WritePicture(u"\\logo.png", velora::testing::FourByTwo());
  // The handler stores the path and checks that the sender is logo itself. Init returns before the
  // completion arrives, so the loop pumps until heard is set.
  script_.Run(
      "logo = OperatorLogoCustomization()\n"
      "logo.OnLoadLogoComplete:Connect(function(sender, path) heard = path; sameSender = swig_equals(sender, logo) "
      "end)\n"
      "logo:Init()");
  while (script_.Eval("heard") == "nil") Pump(1);
  const struct {
    const char* expression;
    const char* result;
  } cases[] = {
      {"heard", "\\logo.png"},
      {"sameSender", "true"},
      {"logo.OperatorName.Value", "1"},
      {"swig_type(logo.OperatorName)", "Velora::Services::RegistryValue<unsigned int > *"},
      {"swig_type(logo)", "Zeq::Services::CRIL::OperatorLogoCustomization *"},
  };
  // Each failure names its expression.
  for (const auto& [expression, result] : cases) EXPECT_EQ(script_.Eval(expression), result) << expression;
}

}  // namespace
