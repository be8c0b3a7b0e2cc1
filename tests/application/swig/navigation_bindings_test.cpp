// A request a script kept after the navigation destroyed it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

}  // namespace
