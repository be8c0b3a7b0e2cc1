// Dialogs as the main movie's scripts use them through the core module.
#include <string>

#include <gtest/gtest.h>

#include "application/pages/dialog_manager.h"
#include "tests/support/application/page_movie.h"

namespace {

// Frames run after a Show or an Exit before the tests read what followed.
constexpr int kSettle = 3;

class DialogBindingsTest : public velora::testing::PagesTest {
 protected:
  void SetUp() override {
    StartOnHomeWithDialogs();
    // Dialogs is a shortcut to the manager for every script; seen gathers the events in the order
    // their handlers run.
    RunLua("dialogs = _application.DialogManager\nseen = {}\n");
  }
};

TEST_F(DialogBindingsTest, AScriptShowsADialogAndReadsItsAnswer) {
  RunLua(R"(
    request = dialogs:GetDialog(URL('Velora://ask.dialog?x=1'))
    dialogs.OnTopDialogIn:Connect(function() seen[#seen + 1] = 'top in' end)
    request.OnShow:Connect(function(r) seen[#seen + 1] = 'show ' .. r.URL:ToString() end)
    request.OnExit:Connect(function(r)
      seen[#seen + 1] = 'exit ' .. r.Result.ExitType .. ' ' .. r.Result.UserValue
    end)
    request.Result.UserValue = 'yes'
    request:Show()
  )");
  // The manager reports a showing dialog at once, before any frame has run.
  EXPECT_EQ(Eval("dialogs:CurrentlyShowingDialog()"), "true");
  Frames(kSettle);
  // A second exit, with another answer, neither completes again nor changes the answer.
  RunLua("request:Exit(DialogExitType_Other)\nrequest:Exit(DialogExitType_Cancel)\nexitType = request.Result.ExitType");
  // The events come in this order, the top dialog first; the shown URL gains mode and size ahead
  // of x=1, in name order. The exit records type 2, DialogExitType_Other, and the user value set
  // before Show.
  EXPECT_EQ(Eval("table.concat(seen, ';')"), "top in;show Velora://ask.dialog?mode=compact&size=small&x=1;exit 2 yes");
  EXPECT_EQ(Eval("exitType"), "2");
  EXPECT_EQ(Eval("dialogs:CurrentlyShowingDialog()"), "false");
}

struct ValueCase {
  const char* label;
  const char* expression;
  const char* value;
};

class DialogValueTest : public DialogBindingsTest, public ::testing::WithParamInterface<ValueCase> {};

// The request for ask is made from a URL and menu from a WebURL; tree is built from menu's dialog.
TEST_P(DialogValueTest, ScriptsReadWhatTheDialogsHold) {
  RunLua(
      "ask = dialogs:GetDialog(URL('Velora://ask.dialog?x=1'))\n"
      "menu = dialogs:GetDialog(WebURL('Velora://menu.dialog'))\n"
      "tree = dialogs:GetDialogTree(menu:GetDialog())\n");
  EXPECT_EQ(Eval(GetParam().expression), GetParam().value);
}

// Children are counted from 0: item 1 is named "b" and item 0 is a leaf without children.
INSTANTIATE_TEST_SUITE_P(
    Values, DialogValueTest,
    ::testing::Values(
        ValueCase{"RequestURL", "ask:GetURL():ToString()", "Velora://ask.dialog?x=1"},
        ValueCase{"DialogURL", "ask:GetDialog().URL:ToString()", "Velora://ask.dialog?x=1"},
        ValueCase{"CustomType", "ask:GetType() == DialogType_Custom", "true"},
        ValueCase{"SimpleType", "menu:GetType() == DialogType_Simple", "true"},
        ValueCase{"ResultStartsAtOK", "ask.Result.ExitType == DialogExitType_OK", "true"},
        ValueCase{"ResultWritable", "(function() ask.Result:SetExitType(2) return ask.Result.ExitType end)()", "2"},
        ValueCase{"Constants", "DialogExitType_OK .. DialogExitType_Cancel .. DialogExitType_Other", "012"},
        ValueCase{"TreeRoot", "tree.Name .. ' ' .. tree.Title", "root Home"},
        ValueCase{"TreeChildren", "tree:GetChildren():GetCount()", "2"},
        ValueCase{"TreeChild", "tree:GetChildren():GetItem(1):GetName()", "b"},
        ValueCase{"LeafHasNoChildren", "tree:GetChildren():GetItem(0).HasChildren", "false"}),
    [](const ::testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.label); });

// Every use of a request a script kept past its clean-up is a Lua error.
class CleanedUpRequestTest : public DialogBindingsTest, public ::testing::WithParamInterface<const char*> {};

// After Exit and the settle frames the request is cleaned up, so each listed use, through the
// request or the manager, must fail with the same message. Failure returns the error text.
TEST_P(CleanedUpRequestTest, AKeptRequestIsNoLongerReached) {
  RunLua("kept = dialogs:GetDialog(URL('Velora://ask.dialog')) kept:Show()");
  Frames(kSettle);
  RunLua("kept:Exit(DialogExitType_OK)");
  Frames(kSettle);
  const std::string error = Failure(Movie().GetLuaState(), GetParam());
  EXPECT_NE(error.find("The dialog request has been cleaned up"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Uses, CleanedUpRequestTest,
                         ::testing::Values("kept:Show()", "kept:Exit(1)", "kept:GetURL()", "local u = kept.URL",
                                           "local r = kept.Result", "kept:GetResult()", "kept:GetType()",
                                           "kept:GetDialog()", "local e = kept.OnShow", "local e = kept.OnExit",
                                           "dialogs:DialogInComplete(kept)", "dialogs:DialogOutComplete(kept)"));

// Inside the dialog's own Lua state the request is _dialog; an exit there shows in the main
// script's kept result at once as Cancel, 1, before any frame. After the settle frames the
// dialog's state, too, is refused the cleaned-up request.
TEST_F(DialogBindingsTest, TheDialogsOwnScriptsFindTheirRequestUntilItIsCleanedUp) {
  RunLua("kept = dialogs:GetDialog(URL('Velora://ask.dialog')) kept:Show()");
  Frames(kSettle);
  const Velora::DialogRequest* request = App().GetDialogManager()->GetTop();
  ASSERT_NE(request, nullptr);
  lua_State* dialogState = request->GetComponent()->GetComponentClip()->GetLuaState();
  EXPECT_EQ(Failure(dialogState, "assert(swig_equals(_dialog, _dialog)) _dialog:Exit(DialogExitType_Cancel)"),
            "<no error>");
  EXPECT_EQ(Eval("kept.Result.ExitType"), "1");
  Frames(kSettle);
  const std::string error = Failure(dialogState, "_dialog:Show()");
  EXPECT_NE(error.find("The dialog request has been cleaned up"), std::string::npos) << error;
}

}  // namespace
