// The core module in the running shell: a main movie packed by velora-movie
// whose main script uses the module and writes its verdict into the
// permanent store, read back with velora-device.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;

constexpr char kManifest[] = R"({
  "name": "Velora",
  "main": "main.lua",
  "docks": ["BackgroundDock", "GizmoDock", "ModalDock"],
  "locales": {"en-us": {"[[HomeTitle]]": "Home", "[[CallsTitle]]": "Calls", "[[MusicTitle]]": "Music"}}
})";

// Each check names itself in the verdict when it fails.
constexpr char kMainScript[] = R"(
nuvex.RequestFrames(1)
local app = Application_Instance()
local checks = {
  {"instance", function() return swig_equals(app, Application_Instance()) and swig_equals(app, _application) end},
  {"digits", function()
    return NumberUtilities_GetDigit(1234, 3) == 2 and NumberUtilities_GetDigit(-17, 1) == -7 and
           NumberUtilities_GetDigit(2147483647, 11) == 0
  end},
  {"opacity", function() app.Navigation.TabTrayOpacity = 0.5 return app.Navigation.TabTrayOpacity == 0.5 end},
  {"top-most", function() app.TopMost = true local on = app.TopMost app.TopMost = false return on end},
  {"time", function() return Time_GetNow().IsValid and not Time().IsValid end},
  {"softkey", function() return Softkey("Menu", print).text == "Menu" end},
  {"overload", function()
    local ok, message = pcall(Softkey, "only")
    return not ok and string.find(message, "new_Softkey", 1, true) ~= nil
  end},
  {"store", function()
    app.Store:SetIntValue(Lifetime_Application, "core_check", 7)
    return app.Store:GetIntValue(Lifetime_Application, "core_check") == 7
  end},
  {"no file", function() return Shell_IsFileExist("") == false end},
  {"constants", function() return NavigatorMode_Wheel == 4 and ShellLocation_YouTubeFeatured == 44 end},
}
local failed = {}
for _, check in ipairs(checks) do
  local ok, passed = pcall(check[2])
  if not (ok and passed) then table.insert(failed, check[1]) end
end
app.Store:SetStringValue(Lifetime_Permanent, "CoreModuleVerdict",
                         #failed == 0 and "pass" or "fail: " .. table.concat(failed, ", "))
)";

class CoreModuleProgramTest : public velora::testing::ProgramTest {
 protected:
  // The verdict once the script has written it; empty after the test deadline.
  std::string Verdict() {
    return PermanentValueWhen("CoreModuleVerdict", [](const std::string& value) { return !value.empty(); });
  }
};

TEST_F(CoreModuleProgramTest, TheMainMoviesScriptFindsTheModuleAndPasses) {
  PackMainMovie(kManifest, kMainScript);
  ChildProcess shell(Velora());
  const std::string verdict = Verdict();
  EXPECT_NE(verdict.find("pass"), std::string::npos) << verdict << shell.ErrorOutput();
  EXPECT_EQ(verdict.find("fail"), std::string::npos) << verdict;
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0) << shell.ErrorOutput();
}

}  // namespace
