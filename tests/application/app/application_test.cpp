/*
 * Drives the shell's Application from outside. Raw key codes and pen flicks must reach the movie's
 * script as engine codes, rendering must follow visibility, soft keys save and restore as stacks,
 * and radio broadcasts wait for the dispatcher. Each test starts the shell with the probe added,
 * then reads what the script saw through Events() as "kind args;" entries. Setting the Lua global
 * takes makes the script claim input.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/app/application.h"
#include "application/shell/shell_state.h"
#include "application/window/window_messages.h"
#include "foundation/dispatch/dispatcher.h"
#include "platform/ce/windows/display.h"
#include "platform/ce/windows/windows.h"
#include "platform/shell/softkey_labels.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using Velora::Softkey;
using velora::testing::ShellTest;

class ApplicationTest : public ShellTest {
 protected:
  void SetUp() override {
    Start();
    AddProbe();
  }

  // The Lua global of the main movie's state, as a handle.
  LuaFunction Global(const char* name) {
    // The handle is made while the value sits at -1, then the value is popped, so the Lua stack
    // ends as it began. The saved-key test shows the handle alone keeps the function alive.
    lua_State* L = Movie().GetLuaState();
    lua_getglobal(L, name);
    LuaFunction handle(L, -1);
    lua_pop(L, 1);
    return handle;
  }

  // The labels published on the menu bar, as "left|right", or "none" when nothing is published.
  // Each char16 is narrowed one by one, which keeps plain ASCII labels readable.
  static std::string Labels() {
    const auto labels = shell::ReadSoftkeyLabels();
    if (!labels) return "none";
    return std::string(labels->left.begin(), labels->left.end()) + "|" +
           std::string(labels->right.begin(), labels->right.end());
  }
};

// A raw code for ProcessKey and the engine code the script must see. Some codes pass through
// unchanged, and two different raw codes share one engine code.
struct KeyCase {
  int32_t code;
  int32_t engineCode;
};

class KeyMappingTest : public ApplicationTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyMappingTest, HardwareButtonsBecomeTheEngineCodes) {
  // State 1 is the press. State 2 is the release, as the flick and button tests show.
  App().ProcessKey(1, GetParam().code);
  EXPECT_EQ(Events(), "key 1 " + std::to_string(GetParam().engineCode) + ";");
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyMappingTest,
                         ::testing::Values(KeyCase{'[', 224}, KeyCase{'\\', 225}, KeyCase{'u', 225}, KeyCase{'r', 226},
                                           KeyCase{'s', 227}, KeyCase{'U', 85}, KeyCase{'R', 82}, KeyCase{13, 13},
                                           KeyCase{229, 229}));

TEST_F(ApplicationTest, ProcessKeyAnswersWhetherTheEngineTookIt) {
  // Until the script sets takes, it leaves the key, and ProcessKey answers false.
  EXPECT_FALSE(App().ProcessKey(2, 13));
  RunLua("takes = true");
  EXPECT_TRUE(App().ProcessKey(2, 13));
}

// A flick from the fixed start at (240, 268) to an end point 200 pixels away on one axis, and the
// code that flick must send.
struct FlickCase {
  const char* name;
  int32_t endX;
  int32_t endY;
  int32_t engineCode;
};

class GestureTest : public ApplicationTest, public ::testing::WithParamInterface<FlickCase> {};

TEST_P(GestureTest, AFlickIsAKeyPressOfItsGestureCode) {
  auto& pad = App().GetSwishpad();
  const std::string code = std::to_string(GetParam().engineCode);
  pad.ProcessPen(WM_LBUTTONDOWN, 240, 268);
  pad.ProcessPen(WM_LBUTTONUP, GetParam().endX, GetParam().endY);
  EXPECT_EQ(Events(), "key 1 " + code + ";key 2 " + code + ";");
}

TEST_P(GestureTest, ATakenFlickCompletesAsASwipeAndIsConsumed) {
  RunLua("takes = true");
  auto& pad = App().GetSwishpad();
  pad.ProcessPen(WM_LBUTTONDOWN, 240, 268);
  EXPECT_TRUE(pad.ProcessPen(WM_LBUTTONUP, GetParam().endX, GetParam().endY));
  // A taken flick goes on past its key events to a swipe event.
  EXPECT_THAT(Events(), ::testing::HasSubstr(";swipe "));
}

TEST_P(GestureTest, WithInputDisabledAFlickReachesNothing) {
  App().AllowInputProcessing(false);
  auto& pad = App().GetSwishpad();
  pad.ProcessPen(WM_LBUTTONDOWN, 240, 268);
  // With input disabled, the release is not consumed and the script sees nothing.
  EXPECT_FALSE(pad.ProcessPen(WM_LBUTTONUP, GetParam().endX, GetParam().endY));
  EXPECT_EQ(Events(), "");
  EXPECT_TRUE(log_->Contains("navigation: Disabling input"));
}

INSTANTIATE_TEST_SUITE_P(Cases, GestureTest,
                         ::testing::Values(FlickCase{"Up", 240, 68, 228}, FlickCase{"Down", 240, 468, 229},
                                           FlickCase{"PenToTheLeft", 40, 268, 230},
                                           FlickCase{"PenToTheRight", 440, 268, 231}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, HardwareButtonsGoToTheEngineAndAreLogged) {
  RunLua("takes = true");
  // Button presses go through the navigator, and 'r' is logged by its character value, 114.
  EXPECT_TRUE(App().GetNavigator().OnWMButton(1, 'r'));
  EXPECT_TRUE(App().GetNavigator().OnWMButton(2, 'r'));
  EXPECT_EQ(Events(), "key 1 226;key 2 226;");
  EXPECT_TRUE(log_->Contains("application: keydown 114"));
  EXPECT_TRUE(log_->Contains("application: keyup 114"));
}

TEST_F(ApplicationTest, AHiddenWindowRendersOnlyWhenForcedOrTopMost) {
  const uint64_t before = Movie().GetFrameCount();
  // While the window is hidden and not top-most, an unforced tick renders nothing. A forced tick
  // or top-most status renders one frame each.
  App().Tick(false);
  EXPECT_EQ(Movie().GetFrameCount(), before);
  App().Tick(true);
  EXPECT_EQ(Movie().GetFrameCount(), before + 1);
  App().SetTopMost(true);
  App().Tick(false);
  EXPECT_EQ(Movie().GetFrameCount(), before + 2);
}

TEST_F(ApplicationTest, AWindowThatStaysVisibleForTheShellRenders) {
  // With StaysVisible set before the application is asked, it reports itself visible and renders
  // on an unforced tick.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Velora\\Device\\Shell", u"StaysVisible", 1), S_OK);
  const uint64_t before = Movie().GetFrameCount();
  EXPECT_TRUE(App().GetVisibility());
  App().Tick(false);
  EXPECT_EQ(Movie().GetFrameCount(), before + 1);
}

TEST_F(ApplicationTest, VisibilityChangesAreAnnouncedOnce) {
  int changes = 0;
  // Signals connect to an object and a member function, so this struct forwards each emission to
  // the local count.
  struct Counter {
    int* count;
    void Count() { ++*count; }
  } counter{&changes};
  App().OnVisibilityChanged.Connect(&counter, &Counter::Count);
  App().SetWindowVisibility(true);
  // The repeated true is no change and is not announced: three calls make two announcements.
  App().SetWindowVisibility(true);
  App().SetWindowVisibility(false);
  EXPECT_EQ(changes, 2);
  // The line gives the new state, 0 for hidden. The bracketed number varies, so the line is
  // matched as a pattern.
  EXPECT_THAT(log_->Lines(),
              ::testing::Contains(
                  ::testing::MatchesRegex("application: \\[Velora\\]\\[Application\\]\\[[0-9]+\\] Window visibility "
                                          "status changed: 0")));
}

TEST_F(ApplicationTest, LocalizeTextLooksUpOnlyTextsThatStartWithTwoBrackets) {
  // Only texts opening with "[[" are looked up, and "[[Title]]" finds "Home". One bracket, a lone
  // "[" and plain text come back unchanged.
  EXPECT_EQ(App().LocalizeText(u"[[Title]]"), Velora::string(u"Home"));
  EXPECT_EQ(App().LocalizeText(u"[Title]"), Velora::string(u"[Title]"));
  EXPECT_EQ(App().LocalizeText(u"["), Velora::string(u"["));
  EXPECT_EQ(App().LocalizeText(u"Plain"), Velora::string(u"Plain"));
}

// A save pushes both current keys. A restore pops them onto the application and the published bar,
// and leaves nothing saved.
TEST_F(ApplicationTest, RestoringAfterASaveBringsTheOldKeysBackOnTheMenuBar) {
  App().SetLeftSoftkey(Softkey(u"Menu", LuaFunction()));
  App().SetRightSoftkey(Softkey(u"Back", LuaFunction()));
  App().SaveSoftkeyState();
  App().SetLeftSoftkey(Softkey(u"Done", LuaFunction()));
  EXPECT_EQ(Labels(), "Done|Back");
  App().RestoreSoftkeySate();
  EXPECT_EQ(Labels(), "Menu|Back");
  EXPECT_EQ(App().GetLeftSoftkey().text, Velora::string(u"Menu"));
  EXPECT_EQ(App().SavedSoftkeyCount(), 0u);
}

TEST_F(ApplicationTest, RestoresTakeTheMostRecentSaveFirst) {
  App().SetLeftSoftkey(Softkey(u"One", LuaFunction()));
  App().SaveSoftkeyState();
  App().SetLeftSoftkey(Softkey(u"Two", LuaFunction()));
  App().SaveSoftkeyState();
  App().SetLeftSoftkey(Softkey(u"", LuaFunction()));
  EXPECT_EQ(Labels(), "|");
  // Restores pop the latest save first: Two, then One.
  App().RestoreSoftkeySate();
  EXPECT_EQ(Labels(), "Two|");
  App().RestoreSoftkeySate();
  EXPECT_EQ(Labels(), "One|");
}

TEST_F(ApplicationTest, RestoreWithoutASaveChangesNothingAndSaysSo) {
  App().SetLeftSoftkey(Softkey(u"Menu", LuaFunction()));
  // With nothing saved, each side logs its own complaint and the installed keys stay.
  App().RestoreSoftkeySate();
  EXPECT_EQ(Labels(), "Menu|");
  EXPECT_TRUE(log_->Contains("application: Attempted to restore a LSK that isn't in the stack!"));
  EXPECT_TRUE(log_->Contains("application: Attempted to restore a RSK that isn't in the stack!"));
}

TEST_F(ApplicationTest, ANavigationForgetsTheSavedKeysButKeepsTheInstalledOnes) {
  App().SetLeftSoftkey(Softkey(u"Menu", LuaFunction()));
  App().SaveSoftkeyState();
  // Clearing empties only the saved stacks, so Menu stays on the bar.
  App().ClearSoftkeyStacks();
  App().RestoreSoftkeySate();
  EXPECT_EQ(Labels(), "Menu|");
  EXPECT_TRUE(log_->Contains("application: Attempted to restore a LSK that isn't in the stack!"));
}

TEST_F(ApplicationTest, PressingASoftKeyCallsItsFunctionWithItsContext) {
  RunLua("function pressed(context) note('pressed ' .. tostring(context)) end context = 'ctx'");
  // The function and the context are taken from the script's globals. A press calls the function
  // with the context as its argument.
  App().SetRightSoftkey(Softkey(u"Go", Global("pressed"), Global("context")));
  SendMessageW(window_, WM_COMMAND, Velora::WindowMessages::kRightSoftkeyCommand, 0);
  SendMessageW(window_, WM_COMMAND, Velora::WindowMessages::kLeftSoftkeyCommand, 0);
  EXPECT_EQ(Events(), "pressed ctx;");
}

TEST_F(ApplicationTest, ASavedKeyKeepsItsFunctionAfterTheScriptDropsIt) {
  RunLua("function pressed() note('saved key') end");
  App().SetLeftSoftkey(Softkey(u"Go", Global("pressed")));
  App().SaveSoftkeyState();
  // Dropping the global and collecting garbage shows that the saved key holds its own reference.
  RunLua("pressed = nil collectgarbage()");
  App().SetLeftSoftkey(Softkey(u"Other", LuaFunction()));
  App().RestoreSoftkeySate();
  App().OnSoftkey(false);
  EXPECT_EQ(Events(), "saved key;");
}

TEST_F(ApplicationTest, SoftKeysDoNothingWhileInputIsDisabled) {
  RunLua("function pressed() note('pressed') end");
  App().SetLeftSoftkey(Softkey(u"Go", Global("pressed")));
  App().AllowInputProcessing(false);
  App().OnSoftkey(false);
  EXPECT_EQ(Events(), "");
  App().AllowInputProcessing(true);
  App().OnSoftkey(false);
  EXPECT_EQ(Events(), "pressed;");
}

TEST_F(ApplicationTest, AStageInitModeChangeReachesTheDisplayDriverOnce) {
  // Escapes are counted from here, so any the shell sent earlier are ignored.
  const size_t before = ce::DisplayEscapes().size();
  App().SetStageInitMode(true);
  // The repeated true sends nothing. The first new escape follows the change to true, the second
  // the change to false.
  App().SetStageInitMode(true);
  EXPECT_TRUE(ce::DisplayStageInitMode());
  App().SetStageInitMode(false);
  const auto escapes = ce::DisplayEscapes();
  ASSERT_EQ(escapes.size(), before + 2);
  EXPECT_EQ(escapes[before], 100025);
  EXPECT_EQ(escapes[before + 1], 100026);
}

TEST_F(ApplicationTest, ABroadcastTextIsTrimmedAndAnnouncedOnTheUIThread) {
  int announced = 0;
  struct Counter {
    int* count;
    void Count() { ++*count; }
  } counter{&announced};
  App().OnBroadcastMessageChanged.Connect(&counter, &Counter::Count);
  // Of these four calls, only code 0x80000004 with text is announced. The other code, the empty
  // text and null are dropped.
  App().OnRadioNotification(0x80000004, u"  Cell 42  ");
  App().OnRadioNotification(0x80000003, u"other code");
  App().OnRadioNotification(0x80000004, u"");
  App().OnRadioNotification(0x80000004, nullptr);
  // Nothing is announced until the dispatcher runs its queued work, as the UI thread would.
  EXPECT_EQ(announced, 0);
  while (App().GetDispatcher().QueuedCount() > 0) App().GetDispatcher().ProcessOne();
  EXPECT_EQ(announced, 1);
  // The two blanks on each side are trimmed, leaving "Cell 42", 7 characters.
  EXPECT_EQ(App().GetBroadcastMessage(), Velora::string(u"Cell 42"));
  EXPECT_EQ(App().GetBroadcastMessageLength(), 7);
}

}  // namespace
