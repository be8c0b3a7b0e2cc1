// Requests a script kept after the navigation destroyed them, and page
// groups walked from scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/pages/page_group.h"
#include "swig/runtime/binding_types.h"
#include "tests/support/application/page_movie.h"

namespace {

using ::testing::HasSubstr;

class NavigationBindingsTest : public velora::testing::PagesTest {
 protected:
  void SetUp() override { StartOnHomeWithDialogs(); }
};

TEST_F(NavigationBindingsTest, ADestroyedRequestIsALuaErrorForTheScriptThatKeptIt) {
  const Velora::Request* home = Nav().GetCurrentRequest();
  ASSERT_NE(home, nullptr);
  RunLua("kept = _application.Navigation.CurrentRequest");
  ASSERT_TRUE(Nav().Navigate(zentrix::URL(u"Velora://Calls.page")));
  // The request of the page that went out is dropped once the new page is in.
  for (int frame = 0; frame < 200 && Velora::Request::IsLive(home); ++frame) Frames(1);
  ASSERT_FALSE(Velora::Request::IsLive(home));
  for (const char* use : {"return kept.URL",
                          "return kept:GetPage()",
                          "return kept.NavigateInFrom",
                          "return kept:GetHasPreviousRequest()",
                          "kept:NavigateComplete()"}) {
    EXPECT_THAT(Failure(Movie().GetLuaState(), use), HasSubstr("The request has been destroyed")) << use;
  }
  EXPECT_EQ(Eval("_application.Navigation.CurrentRequest.URL:ToString()"), "Velora://Calls.page?filter=all&tab=recent");
}

// A group without pages (none of the configuration has one) walks as empty,
// however often the script starts again.
TEST_F(NavigationBindingsTest, TheIteratorOfAGroupWithoutPagesFindsNothing) {
  Velora::PageGroup empty;
  lua_State* L = Movie().GetLuaState();
  velora::swig::PushReference(L, &empty);
  lua_setglobal(L, "empty");
  EXPECT_EQ(Eval("(function() local pages = empty.Pages "
                 "return table.concat({pages:GetCount(), tostring(pages:Next()), tostring(pages:First()), "
                 "tostring(pages:Next()), tostring(pages:Next())}, ' ') end)()"),
            "0 false false false false");
  RunLua("empty = nil collectgarbage()");
}

}  // namespace
