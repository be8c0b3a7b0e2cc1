// The communications settings as scripts see them while velora-device
// switches the radios.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/machine_status/swig/script_module_fixture.h"

namespace {

// Flight mode is switched on before the manager exists, so the radios start disabled. The handler
// records each type it is fired with, in order.
class SettingsScriptTest : public velora::testing::MachineStatusScriptTest {
 protected:
  void SetUp() override {
    MachineStatusScriptTest::SetUp();
    Device({"phone", "flightmode", "on"});
    script_.Run(
        "items = SettingsItemManager()\n"
        "fired = {}\n"
        "items.OnEnabledChanged:Connect(function(type) table.insert(fired, type) end)");
  }
  // The recorded types, comma-separated; empty when nothing fired.
  std::string Fired() { return script_.Eval("table.concat(fired, ',')"); }
};

// Airplane mode reads as enabled and type 2 as disabled until flight mode is switched off.
TEST_F(SettingsScriptTest, LeavingFlightModeFiresPhoneBluetoothAndWifi) {
  EXPECT_EQ(script_.Eval("tostring(items:GetEnabled(SettingType_AirplaneMode)) .. tostring(items:GetEnabled(2))"),
            "truefalse");
  Device({"phone", "flightmode", "off"});
  RunQueued();
  // Leaving flight mode fires types 2, 3 and 4, in that order, once the queued evaluation runs.
  EXPECT_EQ(Fired(), "2,3,4");
  const struct {
    const char* type;
    const char* enabled;
  } cases[] = {{"SettingType_NONE", "false"},
               {"SettingType_AirplaneMode", "true"},
               {"SettingType_Phone", "true"},
               {"SettingType_Bluetooth", "true"},
               {"SettingType_WiFi", "true"},
               {"SettingType_DataConnections", "false"},
               {"SettingType_MicrosoftPush", "false"},
               {"5", "false"}};
  // NONE, an out-of-range 5, and the settings the change did not enable all read false.
  for (const auto& [type, enabled] : cases) {
    EXPECT_EQ(script_.Eval(std::string("items:GetEnabled(") + type + ")"), enabled) << type;
  }
}

TEST_F(SettingsScriptTest, AGeneratorServesTheManagersLiveItems) {
  script_.Run("generator = LibraryGeneratorSettingsItem(items:GetAllSettingsItems(), nil, '', -1)");
  // The generator serves the manager's items: item 4 has Type 6 and three requirements.
  EXPECT_EQ(script_.Eval("generator:GetData(4).Type .. ' ' .. generator:GetData(4).Requirements:size()"), "6 3");
}

TEST_F(SettingsScriptTest, ChangesThatEnableNothingFireNothing) {
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> commands;
  } cases[] = {
      {"the data radio alone", {{"phone", "data", "off"}}},
      {"flight mode off and on before the evaluation", {{"phone", "flightmode", "off"}, {"phone", "flightmode", "on"}}},
  };
  // Both cases share the fixture, so the second starts after the first has turned the data radio
  // off. Switching flight mode off and back on before RunQueued means the evaluation sees flight
  // mode still on and fires nothing.
  for (const auto& [what, commands] : cases) {
    for (const auto& command : commands) Device(command);
    RunQueued();
    EXPECT_EQ(Fired(), "") << what;
  }
}

TEST_F(SettingsScriptTest, ACollectedManagerRunsNoQueuedEvaluation) {
  Device({"phone", "flightmode", "off"});
  // Leaving flight mode has queued at least one evaluation that has not run yet.
  ASSERT_GT(dispatcher_.QueuedCount(), 0u);
  script_.Run("items = nil collectgarbage() collectgarbage()");
  RunQueued();
  // Pumping drains the queue. Because the manager was collected first, its evaluation fires no
  // handler.
  EXPECT_EQ(dispatcher_.QueuedCount(), 0u);
  EXPECT_EQ(Fired(), "");
}

TEST_F(SettingsScriptTest, TheRequirementVectorRaisesItsIndexErrorsAndKeepsItsEntries) {
  script_.Run("list = SettingsItem().Requirements");
  const struct {
    const char* code;
    const char* error;
  } cases[] = {
      {"list:front()", "SWIG_IndexError:in vector::front()"},
      {"list:back()", "SWIG_IndexError:in vector::back()"},
      {"list:pop_back()", "SWIG_IndexError:in vector::pop_back()"},
      {"return list[0]", "SWIG_IndexError:in vector::__getitem__()"},
      {"list[0] = 1", "SWIG_IndexError:in vector::__setitem__()"},
  };
  // Each index error comes from an empty list, and afterwards the list is still empty.
  for (const auto& [code, error] : cases) EXPECT_EQ(script_.Failure(code), error) << code;
  EXPECT_EQ(script_.Eval("list:size() .. tostring(list:empty())"), "0true");
  // Pushing 6 and 7, setting index 1 to 9, then popping leaves a single entry, 6.
  script_.Run("list:push_back(6) list:push_back(7) list[1] = 9 list:pop_back()");
  EXPECT_EQ(script_.Eval("list:size() .. ' ' .. list:front() .. ' ' .. list:max_size()"), "1 6 -1");
  EXPECT_EQ(script_.Failure("return list[1]"), "SWIG_IndexError:in vector::__getitem__()");
  // Index 1 is past the only entry, and -1 is refused rather than counted from the end.
  EXPECT_EQ(script_.Failure("return list[-1]"), "SWIG_IndexError:in vector::__getitem__()");
  script_.Run("list:clear()");
  EXPECT_EQ(script_.Eval("list:size()"), "0");
}

}  // namespace
