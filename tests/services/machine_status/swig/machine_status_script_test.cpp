// "machine_status_svc" as scripts see it: the status object's properties,
// their conversions and lifetimes, while velora-device changes the phone.
#include <gtest/gtest.h>

#include <string>

#include "platform/ce/files/journal.h"
#include "swig/runtime/swig_runtime.h"
#include "tests/services/machine_status/swig/script_module_fixture.h"

namespace {

using velora::testing::MachineStatusScriptTest;

// The handler is connected from Lua. Device then changes the signal from another process, and
// RunQueued runs the handler that the report queued, which sets `heard`.
TEST_F(MachineStatusScriptTest, AListenerHearsTheSignalAnotherProcessSets) {
  script_.Run(
      "ms = MachineStatus()\n"
      "ms.SignalStrength.OnValueChanged:Connect(function() heard = ms.SignalStrength.Value end)");
  Device({"phone", "signal", "17"});
  RunQueued();
  EXPECT_EQ(script_.Eval("heard"), "17");
}

TEST_F(MachineStatusScriptTest, AValueWrittenThroughItsObjectRunsThePropertysSetter) {
  // Fifty percent packs to 7FFF7FFF, as in the volume table. Exactly one journal line shows that
  // the script assignment reached the setter once.
  script_.Run("MachineStatus().SystemVolume.Value = 50");
  const auto lines = ce::ReadJournalLines();
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ(lines->front(), "sound volume 7FFF7FFF");
}

TEST_F(MachineStatusScriptTest, ScriptsMeetTheModulesErrors) {
  script_.Run("ms = MachineStatus() tones = RingToneManager() items = SettingsItemManager()");
  const struct {
    const char* code;
    const char* error;
  } cases[] = {
      {"ms.SystemVolume = 1", "Attempt to set immutable variable: SystemVolume"},
      {"ms.SystemVolume.OnValueChanged = 1", "Attempt to set immutable variable: OnValueChanged"},
      {"items.OnEnabledChanged = nil", "Attempt to set immutable variable: OnEnabledChanged"},
      {"SettingsItem().Type = 2", "Attempt to set immutable variable: Type"},
      {"tones:PlayRingtone(ms)", "Invalid argument 2"},
      {"tones.CurrentRingtone = ms", "Invalid argument 2"},
      {"ms.GetNextAlarm(tones, nil)", "Invalid argument 1"},
      {"items:GetAllSettingsItems().GetItem(ms, 0)", "Invalid argument 1"},
      {"Color(1, 2)", "No matching function for overloaded 'new_Color'"},
  };
  // The failure text is searched rather than compared, since the check only requires it to contain
  // the expected error.
  for (const auto& [code, error] : cases) {
    const std::string failure = script_.Failure(code);
    EXPECT_NE(failure.find(error), std::string::npos) << code << ": " << failure;
  }
}

// Numbers are floored, not truncated: 2.75 becomes 2 and -0.5 becomes -1. The enum globals are
// plain numbers that concatenate as text.
TEST_F(MachineStatusScriptTest, NumbersAreTakenByTheirFloor) {
  script_.Run(
      "list = SettingsItem().Requirements\n"
      "list:push_back(2.75) list:push_back(-0.5) list:push_back(3)");
  EXPECT_EQ(script_.Eval("list[0] .. ' ' .. list[1] .. ' ' .. list[2]"), "2 -1 3");
  EXPECT_EQ(script_.Eval("SettingType_WiFi .. ' ' .. SettingsRequirements_CellularRadioOn .. ' ' .. Profile_Automatic"),
            "4 3 3");
}

// The module is opened a second time on the same state. It must reuse the existing module record,
// with the same `next` link and type count, and keep its globals. lua_settop drops whatever the
// second open pushed.
TEST_F(MachineStatusScriptTest, OpeningTheModuleAgainKeepsOneRecordAndItsGlobals) {
  swig_module_info* first = SWIG_Lua_GetModule(script_.L);
  ASSERT_NE(first, nullptr);
  const swig_module_info* next = first->next;
  const size_t types = first->size;
  luaopen_machine_status_svc(script_.L);
  lua_settop(script_.L, 0);
  EXPECT_EQ(SWIG_Lua_GetModule(script_.L), first);
  EXPECT_EQ(first->next, next);
  EXPECT_EQ(first->size, types);
  EXPECT_EQ(script_.Eval("type(MachineStatus) .. type(MachineStatus_GetPhoneNumber) .. NetworkType_HSDPA"),
            "functionfunction8");
}

// The status object is never kept. It and the item list are dropped and collected twice, yet the
// property, the event and the requirement vector taken from them still work.
TEST_F(MachineStatusScriptTest, PropertiesAndTheirEventsOutliveTheDroppedStatusObject) {
  Device({"phone", "signal", "9"});
  script_.Run(
      "local ms = MachineStatus()\n"
      "signal = ms.SignalStrength\n"
      "changed = MachineStatus().BatteryLife.OnValueChanged\n"
      "items = SettingsItemManager():GetAllSettingsItems()\n"
      "requirements = items:GetItem(4).Requirements\n"
      "items = nil\n"
      "collectgarbage() collectgarbage()");
  EXPECT_EQ(script_.Eval("signal.Value"), "9");
  // The handler is connected only after collection, and still fires when velora-device changes the
  // battery.
  script_.Run("changed:Connect(function() battery = true end)");
  Device({"phone", "battery", "40"});
  RunQueued();
  EXPECT_EQ(script_.Eval("battery"), "true");
  EXPECT_EQ(script_.Eval("requirements:size() .. ' ' .. requirements:front() .. ' ' .. requirements:back()"), "3 1 0");
}

// Color reads back with the same components that were written.
TEST_F(MachineStatusScriptTest, FadeColorIsReadAndWrittenAsAColour) {
  script_.Run(
      "ms = MachineStatus()\n"
      "ms.FadeColor.Value = Color(16, 32, 48, 255)\n"
      "read = ms.FadeColor.Value\n"
      "blank = Color() blank.g = 300");
  EXPECT_EQ(script_.Eval("read.r .. ',' .. read.g .. ',' .. read.b .. ',' .. read.a"), "16,32,48,255");
  // A fresh Color starts at zero. The green value 300 is stored as 44, which is 300 - 256.
  EXPECT_EQ(script_.Eval("blank.r .. ',' .. blank.g .. ',' .. blank.a"), "0,44,0");
  EXPECT_EQ(script_.Eval("swig_type(read)"), "nuvex::Color *");
}

}  // namespace
