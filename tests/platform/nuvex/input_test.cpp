/*
 * Tests how a movie hands key, mouse and swipe events to component clips: topmost first, stopping
 * at the first clip whose handler takes the event, and returning whether any did. The fixture's
 * clips note each event in a log read by Events(), and a clip takes events once Take has set its
 * name in the Lua table takers. Hidden components, components below them and components with no
 * clip or handler are passed over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/nuvex/component.h"
#include "platform/nuvex/movie.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using nuvex::Component;
using ::testing::HasSubstr;
using velora::testing::RunLua;

// R1 and R2 in GizmoDock, R3 in ModalDock: top-most first is R3, R2, R1.
class InputTest : public velora::testing::HomeMovieTest {
 protected:
  InputTest() : r1_(Add(*gizmoDock_)), r2_(Add(*gizmoDock_)), r3_(Add(*modalDock_)) {}

  void Take(const char* name) { RunLua(movie_->GetLuaState(), std::string("takers.") + name + " = true"); }

  Component& r1_;
  Component& r2_;
  Component& r3_;
};

TEST_F(InputTest, AnEventNobodyTakesReachesEveryClipTopMostFirst) {
  EXPECT_FALSE(movie_->ProcessKeyEvent(1, 229, false));
  EXPECT_EQ(Events(), "R3 key 1 229 false;R2 key 1 229 false;R1 key 1 229 false;");
}

TEST_F(InputTest, TheFirstClipThatTakesItEndsTheDelivery) {
  Take("R2");
  EXPECT_TRUE(movie_->ProcessKeyEvent(2, 13, true));
  // R2 took it, so R1 never hears of it.
  EXPECT_EQ(Events(), "R3 key 2 13 true;R2 key 2 13 true;");
}

TEST_F(InputTest, MouseAndSwipeEventsCarryTheirArguments) {
  Take("R3");
  EXPECT_TRUE(movie_->ProcessMouseEvent(512, -4, 630));
  EXPECT_TRUE(movie_->ProcessSwipeCompleteEvent(3, 100, 200));
  EXPECT_EQ(Events(), "R3 mouse 512 -4 630;R3 swipe 3 100 200;");
}

TEST_F(InputTest, HiddenComponentsAndWhatIsBelowThemGetNothing) {
  Component& child = Add(r3_);  // R4, above R3
  Take("R4");
  r3_.SetVisible(false);
  EXPECT_FALSE(movie_->ProcessKeyEvent(1, 5, false));
  // R3 is hidden, so neither it nor R4, the taker attached to it, gets the event, and with no
  // taker left nothing takes it.
  EXPECT_EQ(Events(), "R2 key 1 5 false;R1 key 1 5 false;");
  r3_.SetVisible(true);
  EXPECT_TRUE(movie_->ProcessKeyEvent(1, 6, false));
  EXPECT_THAT(Events(), ::testing::EndsWith("R4 key 1 6 false;"));
  EXPECT_EQ(child.GetParent(), &r3_);
}

TEST_F(InputTest, LastAttachedIsOnTopWithinADock) {
  Component front;
  ASSERT_TRUE(gizmoDock_->Attach(front, false));
  r1_.Detach();
  // Reattaching puts R1 above R2; front, having no clip, never shows in the log.
  ASSERT_TRUE(gizmoDock_->Attach(r1_));
  EXPECT_FALSE(movie_->ProcessKeyEvent(1, 1, false));
  EXPECT_EQ(Events(), "R3 key 1 1 false;R1 key 1 1 false;R2 key 1 1 false;");
}

TEST_F(InputTest, ComponentsWithoutClipOrHandlerAreSkipped) {
  Component bare;
  ASSERT_TRUE(modalDock_->Attach(bare));
  Component& request = Add(*modalDock_, u"Request");
  // Neither the clip-less component nor the Request clip adds a key note, though Request does have
  // a clip.
  EXPECT_FALSE(movie_->ProcessKeyEvent(1, 7, false));
  EXPECT_THAT(Events(), ::testing::EndsWith("R3 key 1 7 false;R2 key 1 7 false;R1 key 1 7 false;"));
  EXPECT_NE(request.GetComponentClip(), nullptr);
}

TEST_F(InputTest, AFailingHandlerIsTracedAndDoesNotTakeTheEvent) {
  Add(*modalDock_, u"Broken");
  const size_t before = traces_.Texts().size();
  // The failure is traced once, with the script's place and a Lua stack traceback, and the clips
  // below still get the event.
  EXPECT_FALSE(movie_->ProcessKeyEvent(1, 8, false));
  ASSERT_EQ(traces_.Texts().size(), before + 1);
  EXPECT_THAT(traces_.Texts().back(), HasSubstr("gizmos/broken.lua:2: key handler failed"));
  EXPECT_THAT(traces_.Texts().back(),
              HasSubstr("stack traceback:\n\t[C]: in function 'error'\n"
                        "\tgizmos/broken.lua:2: in function <gizmos/broken.lua:2>"));
  EXPECT_EQ(Events(), "R3 key 1 8 false;R2 key 1 8 false;R1 key 1 8 false;");
}

TEST_F(InputTest, AHandlerMayHideTheComponentsBelowIt) {
  lua_State* L = movie_->GetLuaState();
  // Makes a Lua global hideR2 that hides r2_, whose address rides along as the closure's one
  // upvalue.
  lua_pushlightuserdata(L, &r2_);
  lua_pushcclosure(
      L,
      [](lua_State* state) {
        static_cast<Component*>(lua_touserdata(state, lua_upvalueindex(1)))->SetVisible(false);
        return 0;
      },
      1);
  lua_setglobal(L, "hideR2");
  // Wraps the log function so that R3's note hides R2; R2 is then skipped even though delivery had
  // already begun.
  RunLua(L, "local old = note; function note(text) old(text) if text:find('^R3') then hideR2() end end");
  EXPECT_FALSE(movie_->ProcessKeyEvent(1, 9, false));
  EXPECT_EQ(Events(), "R3 key 1 9 false;R1 key 1 9 false;");
}

TEST_F(InputTest, AnEmptySceneTakesNothing) {
  nuvex::Movie movie;
  ASSERT_TRUE(movie.Load(BuildHomeMovie(), u"en-us", false));
  EXPECT_FALSE(movie.ProcessKeyEvent(1, 1, false));
  EXPECT_FALSE(movie.ProcessMouseEvent(513, 1, 1));
  EXPECT_FALSE(movie.ProcessSwipeCompleteEvent(1, 1, 1));
}

}  // namespace
