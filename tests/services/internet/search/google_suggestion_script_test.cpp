// "google_suggestion_svc" as the search page's script uses it.
#include "services/internet/search/swig/google_suggestion_script_module.h"

#include <gtest/gtest.h>

#include "tests/services/internet/search/list_get_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace velora::testing {
namespace {

// Adds a Lua state with the google_suggestion_svc module loaded on top of ListGetTest, so scripts
// reach the same registry settings, loopback server and journal.
class GoogleSuggestionScriptTest : public ListGetTest {
 protected:
  void SetUp() override {
    ListGetTest::SetUp();
    luaopen_google_suggestion_svc(script_.L);
    // Empties the stack of whatever the module's open function pushed, so Run and Eval start on a
    // clean stack.
    lua_settop(script_.L, 0);
  }
  void TearDown() override {
    // The Lua state is closed before the base fixture resets the list, the server and the UI loop,
    // while all of these still exist.
    script_.Close();
    ListGetTest::TearDown();
  }

  LuaScript script_;
};

TEST_F(GoogleSuggestionScriptTest, AQueryCompletesIntoTheScriptsList) {
  // History off, suggestions on, so only the server's three answers for "ra" fill the list.
  SetSwitches(0, 1);
  script_.Run("list = ListGet(); done = 0; list.OnComplete:Connect(function() done = done + 1 end)");
  // The collection stays nil until a query has completed.
  EXPECT_EQ(script_.Eval("list:GetCollection()"), "nil");
  script_.Run("list:Query('ra')");
  ASSERT_TRUE(PumpUntil([&] { return script_.Eval("done") == "1"; }));
  EXPECT_EQ(script_.Eval("list:GetSuggestionCount()"), "3");
  EXPECT_EQ(script_.Eval("list:GetHistoryCount()"), "0");
  EXPECT_EQ(script_.Eval("list:GetCollection():GetCount()"), "3");
  // Items are indexed from zero, so 2 is the third answer and 3 is past the end, which gives nil.
  EXPECT_EQ(script_.Eval("list:GetCollection():GetItem(2)"), "ra three");
  EXPECT_EQ(script_.Eval("list:GetCollection():GetItem(3)"), "nil");
  EXPECT_EQ(script_.Eval("swig_type(list:GetCollection())"), "Velora::SimpleCollection<Velora::string > *");
  script_.Run("list:GoogleSearch('ra two', 1)");
  // The chosen text is escaped (space to %20) and added after the GoogleSearch base as q, together
  // with the chosen index as aq and the last query typed as oq.
  EXPECT_EQ(LastBrowse(), "launch OperaL.exe https://s.invalid/m/search?v=1.0&q=ra%20two&aq=1&oq=ra");
}

TEST_F(GoogleSuggestionScriptTest, TheSwitchesAreWatchedValuesScriptsMayNotReplace) {
  // History on, suggestions off, read back through the two ways of reaching a watched value.
  SetSwitches(1, 0);
  script_.Run("list = ListGet()");
  EXPECT_EQ(script_.Eval("list.EnableHistory:GetValue()"), "1");
  EXPECT_EQ(script_.Eval("list.EnableSuggest.Value"), "0");
  EXPECT_EQ(script_.Failure("list.EnableSuggest = 1"), "This variable is immutable");
  EXPECT_EQ(script_.Eval("list:HasHistory()"), "false");
  // A search is added to the history even with index -1, and ClearFile removes it again.
  script_.Run("list:GoogleSearch('x', -1)");
  EXPECT_EQ(script_.Eval("list:HasHistory()"), "true");
  script_.Run("list:ClearFile()");
  EXPECT_EQ(script_.Eval("list:HasHistory()"), "false");
}

TEST_F(GoogleSuggestionScriptTest, ScriptsMakeTheirOwnLists) {
  script_.Run("own = StrCollection(); own:AddItem('a'); own:AddItem('b')");
  EXPECT_EQ(script_.Eval("own:GetCount()"), "2");
  // Items keep the order in which they were added, so index 1 is the second AddItem.
  EXPECT_EQ(script_.Eval("own:GetItem(1)"), "b");
  script_.Run("plain = simplecollection_string(); plain:AddItem('c')");
  EXPECT_EQ(script_.Eval("plain:GetItem(0)"), "c");
  // The method checks the type of its self argument, so a ListGet passed in its place is refused.
  EXPECT_EQ(script_.Failure("own.GetItem(ListGet(), 0)"), "Invalid argument 1");
}

TEST_F(GoogleSuggestionScriptTest, PagesOpenInTheBrowser) {
  // The launched URL below shows "_amp_" turned into "&", while the MoreFromGoogle text is opened
  // as stored.
  SetText(u"GoToGoogle", u"https://s.invalid/m?dc=x_amp_client=y");
  SetText(u"MoreFromGoogle", u"https://s.invalid/?dc=x");
  script_.Run("list = ListGet(); list:GoToGoogle()");
  EXPECT_EQ(LastBrowse(), "launch OperaL.exe https://s.invalid/m?dc=x&client=y");
  script_.Run("list:MoreFromGoogle()");
  EXPECT_EQ(LastBrowse(), "launch OperaL.exe https://s.invalid/?dc=x");
}

}  // namespace
}  // namespace velora::testing
