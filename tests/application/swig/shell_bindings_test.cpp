// The shell service as scripts call it through the core module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/shell_service/shell.h"
#include "application/swig/core_module.h"
#include "platform/ce/files/journal.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// The core module is opened in the constructor so every Lua state starts with the shell bindings,
// and each test has its own TempDeviceRoot, whose journal the checks read.
class ShellBindingsTest : public velora::testing::LuaStateTest {
 protected:
  ShellBindingsTest() { luaopen_core(L); }

  // A journal that cannot be read counts as empty, so "nothing was written" and "no journal"
  // compare the same.
  static Lines Journal() { return ce::ReadJournalLines().value_or(Lines{}); }

  velora::testing::TempDeviceRoot device_;
};

// Each ShellLocation_ global must equal its position in names, counting from 1, and exactly 44
// globals carry the prefix; an empty wrong list leaves the trailing space in "44 44 ".
TEST_F(ShellBindingsTest, TheFortyFourLocationsAreConstantsInTheirOrder) {
  Run(R"(
    names = {'Clock', 'Alarm', 'CalendarDefaultView', 'CalendarAgendaView', 'CalendarDayView', 'CalendarWeekView',
      'CalendarMonthView', 'CalendarYearView', 'VoiceMail', 'Email', 'EmailCreateMessage', 'EmailAddAccount',
      'EmailNewMessage', 'EmailReadMessage', 'Messaging', 'MessagingComposeSMS', 'MessagingComposeMMS',
      'MessagingReadMessage', 'MissedCallLog', 'WiFi', 'Dialer', 'PhoneSettings', 'Bluetooth', 'Sound', 'Settings',
      'NewContact', 'ContactList', 'Opera', 'Album', 'Camera', 'SIMManager', 'Ferolund', 'MuteExe', 'GroupSending',
      'IEHome', 'IEFavorites', 'KSTLStock', 'YouTubeChannel', 'YouTubeBookmarks', 'YouTubeSearch', 'YouTubeHistory',
      'YouTubeMostViewed', 'YouTubeTopRated', 'YouTubeFeatured'}
    wrong = {}
    for i, name in ipairs(names) do
      if _G['ShellLocation_' .. name] ~= i then wrong[#wrong + 1] = name end
    end
    count = 0
    for key in pairs(_G) do if string.find(key, '^ShellLocation_') then count = count + 1 end end
  )");
  EXPECT_EQ(Eval("#names .. ' ' .. count .. ' ' .. table.concat(wrong, ',')"), "44 44 ");
  // No ShellLocation_Custom global is exported.
  EXPECT_EQ(Eval("ShellLocation_Custom"), "nil");
}

// A case: the label that names the test, the Lua code to run, and the exact journal lines it must
// leave.
struct CallCase {
  const char* label;
  const char* code;
  Lines journal;
};

class ShellCallTest : public ShellBindingsTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(ShellCallTest, EachFormReachesItsNativeCall) {
  Run(GetParam().code);
  EXPECT_EQ(Journal(), GetParam().journal);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ShellCallTest,
    ::testing::Values(CallCase{"NavigateByNumber",
                               "Shell_NavigateTo(ShellLocation_Clock)",
                               {"close apps 2097152", "launch ctlpnl.exe cplmain.cpl,16,0"}},
                      CallCase{"NavigateByNumberWithParameter",
                               "Shell_NavigateTo(30, '-x')",
                               {"close apps 2097152", "launch \\Windows\\ZeqCamera.exe -x"}},
                      CallCase{"NavigateByName",
                               "Shell_NavigateTo('ShellLocation::Camera', '-x')",
                               {"close apps 2097152", "launch \\Windows\\ZeqCamera.exe -x"}},
                      CallCase{"NavigateToAProgram",
                               "Shell_NavigateTo('calc.exe', '-a')",
                               {"close apps 2097152", "open calc.exe -a"}},
                      CallCase{"ANumericTextIsAName", "Shell_NavigateTo('30', '')", {"close apps 2097152", "open 30"}},
                      CallCase{"ComposeTwo",
                               "Shell_ComposeMessage('SMS', '123')",
                               {"close apps 2097152", "launch tmail.exe -service \"SMS\" -to \"123\""}},
                      CallCase{"ComposeFour",
                               "Shell_ComposeMessage('Work', 'a@b', 'Hi', 'Text')",
                               {"close apps 2097152",
                                "launch tmail.exe -service \"Work\" -to \"a@b\" -subject \"Hi\" -text \"Text\""}},
                      CallCase{"CallANumber", "PhoneMakeCall('+4930123')", {"call +4930123"}},
                      CallCase{"CallAParty", "PhoneMakeCall('+4930123', 'Anna Bell')", {"call +4930123 (Anna Bell)"}},
                      CallCase{"CountATap", "Shell_LogUserBehavior(1)", {}}),
    [](const ::testing::TestParamInfo<CallCase>& info) { return std::string(info.param.label); });

struct OverloadCase {
  const char* label;
  const char* code;
  const char* error;
};

class ShellOverloadTest : public ShellBindingsTest, public ::testing::WithParamInterface<OverloadCase> {};

// A refused call must leave the journal empty, so an overload mismatch happens before any native
// call.
TEST_P(ShellOverloadTest, OtherArgumentCountsAreRefusedAndNothingHappens) {
  EXPECT_EQ(Failure(GetParam().code), GetParam().error);
  EXPECT_EQ(Journal(), Lines{});
}

INSTANTIATE_TEST_SUITE_P(
    Counts, ShellOverloadTest,
    ::testing::Values(
        OverloadCase{"NavigateNone", "Shell_NavigateTo()", "No matching function for overloaded 'Shell_NavigateTo'"},
        OverloadCase{
            "NavigateThree", "Shell_NavigateTo(1, 'a', 'b')", "No matching function for overloaded 'Shell_NavigateTo'"},
        OverloadCase{
            "ComposeOne", "Shell_ComposeMessage('SMS')", "No matching function for overloaded 'Shell_ComposeMessage'"},
        OverloadCase{"ComposeThree",
                     "Shell_ComposeMessage('SMS', '1', 'x')",
                     "No matching function for overloaded 'Shell_ComposeMessage'"},
        OverloadCase{"CallNone", "PhoneMakeCall()", "No matching function for overloaded 'PhoneMakeCall'"},
        OverloadCase{
            "CallThree", "PhoneMakeCall('1', 'a', 'b')", "No matching function for overloaded 'PhoneMakeCall'"}),
    [](const ::testing::TestParamInfo<OverloadCase>& info) { return std::string(info.param.label); });

// The listener hears location numbers: Album is 29, a program name is heard as 0, and the final
// NavigateTo(1) after Disconnect is not heard.
TEST_F(ShellBindingsTest, AScriptHearsOfEachLaunchOnTheEvent) {
  Run(R"(
    heard = {}
    function note(location) heard[#heard + 1] = location end
    Shell_GetOnNavigateTo():Connect(note)
    Shell_NavigateTo(ShellLocation_Album, 'x')
    Shell_NavigateTo('calc.exe', '')
    Shell_GetOnNavigateTo():Disconnect(note)
    Shell_NavigateTo(1)
  )");
  EXPECT_EQ(Eval("table.concat(heard, ',')"), "29,0");
}

// The event lives for the whole process, longer than any movie's Lua state:
// a listener its script never took back is passed over once the state is gone.
TEST_F(ShellBindingsTest, AListenerOfAClosedStateIsPassedOver) {
  Run("Shell_GetOnNavigateTo():Connect(function() error('a closed state was called') end)");
  // The count confirms the listener is connected before its state closes, so the empty run below
  // is not simply a missing connection.
  ASSERT_EQ(Velora::Services::Shell::GetOnNavigateTo().GetCount(), 1u);
  Close();
  // The native call is made directly, with no state left to run it from; the journal shows the
  // navigation went through despite the stale listener.
  Velora::Services::Shell::NavigateTo(1, Velora::string());
  EXPECT_EQ(Journal(), (Lines{"close apps 2097152", "launch ctlpnl.exe cplmain.cpl,16,0"}));
}

TEST_F(ShellBindingsTest, FilesAndPicturesAnswerTheScript) {
  // An empty path reads as absent and the root "\" as present; Shell_PickPicture gives back an
  // empty string here, made visible by the brackets.
  EXPECT_EQ(Eval("Shell_IsFileExist('')"), "false");
  EXPECT_EQ(Eval("Shell_IsFileExist('\\\\')"), "true");
  EXPECT_EQ(Eval("Shell_HaveDRMRightsToFile('\\\\missing.jpg', false)"), "false");
  EXPECT_EQ(Eval("'[' .. Shell_PickPicture(true, '') .. ']'"), "[]");
}

}  // namespace
