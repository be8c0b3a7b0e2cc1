/*
 * Tests when Movie::UpdateAndRender reports a wanted frame: once after a change to the scene, for
 * as many frames as scripts request, and every frame while forced, but not when nothing can be
 * drawn. FramesTest attaches one component to the gizmo dock and runs frames until the scene has
 * settled, so each test starts from a frame that wants nothing. Further tests check which assets
 * get their update and ready notifications, in what order, and that each drawn frame advances the
 * movie's frame count.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/nuvex/component.h"
#include "platform/nuvex/movie.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using nuvex::Component;
using velora::testing::RunLua;

class FramesTest : public velora::testing::HomeMovieTest {
 protected:
  FramesTest() {
    component_ = &Add(*gizmoDock_);
    // Loading and attaching changed the scene: one frame shows it.
    EXPECT_TRUE(Frame());
    // The second frame shows the scene has settled, which every test below starts from.
    EXPECT_FALSE(Frame());
  }

  // The answers of the next `count` frames.
  std::vector<bool> Frames(int count) {
    std::vector<bool> answers;
    for (int i = 0; i < count; ++i) answers.push_back(Frame());
    return answers;
  }

  Component* component_ = nullptr;
};

TEST_F(FramesTest, ASettledSceneWantsNoFramesButEachIsCounted) {
  const uint64_t before = movie_->GetFrameCount();
  EXPECT_EQ(Frames(2), (std::vector<bool>{false, false}));
  EXPECT_EQ(movie_->GetFrameCount(), before + 2);
}

TEST_F(FramesTest, ALoadedSceneWantsItsFirstFrame) {
  nuvex::Movie movie;
  ASSERT_TRUE(movie.Load(BuildHomeMovie(), u"en-us", false));
  EXPECT_TRUE(movie.UpdateAndRender(stage_, context_));
  EXPECT_FALSE(movie.UpdateAndRender(stage_, context_));
}

TEST_F(FramesTest, ForcedUpdateWantsEveryFrameUntilSwitchedOff) {
  movie_->ForceUpdateEnable(true);
  EXPECT_EQ(Frames(3), (std::vector<bool>{true, true, true}));
  movie_->ForceUpdateEnable(false);
  EXPECT_FALSE(Frame());
}

TEST_F(FramesTest, ScriptsRequestAtLeastTheFramesTheyAskFor) {
  RunLua(movie_->GetLuaState(), "nuvex.RequestFrames(2)");
  // Two requested frames are both wanted and the third isn't.
  EXPECT_EQ(Frames(3), (std::vector<bool>{true, true, false}));
  RunLua(movie_->GetLuaState(), "nuvex.RequestFrames(3) nuvex.RequestFrames(1) nuvex.RequestFrames(-4)");
  // Several requests in one go don't add up and a negative one doesn't cut back: the largest, 3,
  // is what counts.
  EXPECT_EQ(Frames(4), (std::vector<bool>{true, true, true, false}));
  RunLua(movie_->GetLuaState(), "nuvex.RequestFrames(0)");
  EXPECT_FALSE(Frame());
}

TEST_F(FramesTest, AClipAskingFromItsUpdateKeepsFramesComing) {
  // The clip's OnUpdate asks for one more frame while the frame number it gets is below the Lua
  // global animateUntil, which starts at 0.
  const auto path =
      BuildMovie("animated",
                 {
                     {"manifest.json", R"({"name": "A", "main": "main.lua", "docks": ["Dock"], "locales": {"en-us": {}},
          "libraries": [{"name": "Anim", "characters": [{"name": "Fade", "script": "fade.lua"}]}]})"},
                     {"main.lua", "animateUntil = 0"},
                     {"fade.lua",
                      "local clip = ...\n"
                      "function clip:OnUpdate(frame) if frame < animateUntil then nuvex.RequestFrames(1) end end"},
                 });
  nuvex::Movie movie;
  ASSERT_TRUE(movie.Load(path, u"en-us", false));
  Component fade;
  ASSERT_TRUE(movie.GetRoot().FindFirst(u"Dock")->Attach(fade));
  ASSERT_TRUE(fade.SetComponentClipCharacter(u"Anim", u"Fade"));
  EXPECT_TRUE(movie.UpdateAndRender(stage_, context_));
  EXPECT_FALSE(movie.UpdateAndRender(stage_, context_));
  // Puts the bound three frames past the current count, so the next updates keep asking until
  // their frame number reaches it.
  RunLua(movie.GetLuaState(), "animateUntil = " + std::to_string(movie.GetFrameCount() + 3));
  std::vector<bool> answers;
  for (int i = 0; i < 4; ++i) answers.push_back(movie.UpdateAndRender(stage_, context_));
  EXPECT_EQ(answers, (std::vector<bool>{true, true, false, false}));
}

struct Change {
  const char* what;
  std::function<void(Component&, nuvex::Movie&)> make;
  bool wantsFrame;
};

class FrameChangeTest : public FramesTest, public ::testing::WithParamInterface<Change> {};

// Each change is made between settled frames; the frame after it reports whether the change
// counted, and the one after that must want nothing again.
TEST_P(FrameChangeTest, ASceneChangeWantsTheNextFrameOnly) {
  GetParam().make(*component_, *movie_);
  EXPECT_EQ(Frame(), GetParam().wantsFrame) << GetParam().what;
  EXPECT_FALSE(Frame()) << GetParam().what;
}

// Setting a value the component already had, or marking it smart, counts as no change.
INSTANTIATE_TEST_SUITE_P(
    Changes, FrameChangeTest,
    ::testing::Values(
        Change{"hidden", [](Component& c, nuvex::Movie&) { c.SetVisible(false); }, true},
        Change{"visible as before", [](Component& c, nuvex::Movie&) { c.SetVisible(true); }, false},
        Change{"more transparent", [](Component& c, nuvex::Movie&) { c.SetOpacity(50 << 16); }, true},
        Change{"opacity as before", [](Component& c, nuvex::Movie&) { c.SetOpacity(Component::kOpaque); }, false},
        Change{"smart", [](Component& c, nuvex::Movie&) { c.SetSmartComponent(true); }, false},
        Change{"detached", [](Component& c, nuvex::Movie&) { c.Detach(); }, true},
        Change{"clip replaced",
               [](Component& c, nuvex::Movie&) { c.SetComponentClipCharacter(u"Gizmos", u"Request"); },
               true},
        Change{"update reset", [](Component&, nuvex::Movie& m) { m.UpdateReset(); }, true}));

// Detaching is itself a change, but nothing done to the detached component afterwards is.
TEST_F(FramesTest, ADetachedComponentNoLongerChangesTheScene) {
  component_->Detach();
  EXPECT_TRUE(Frame());
  component_->SetVisible(false);
  component_->SetOpacity(0);
  EXPECT_FALSE(Frame());
}

TEST_F(FramesTest, AChangeMadeDuringAFrameMakesThatFrameWanted) {
  Component& fading = Add(*gizmoDock_);
  fading.SetOpacity(0);
  Frame();
  nuvex::ConnectionId shown = 0;
  // The listener makes its change inside the frame's update and then removes itself, so only that
  // frame sees a change.
  shown = fading.OnUpdate().Connect([&] {
    fading.SetOpacity(Component::kOpaque);
    fading.OnUpdate().Disconnect(shown);
  });
  EXPECT_EQ(Frames(2), (std::vector<bool>{true, false}));
  EXPECT_EQ(fading.GetOpacity(), Component::kOpaque);
}

TEST_F(FramesTest, ClipsGetReadyOnceThenAnUpdateEveryFrame) {
  // Empties the Lua log so only the notes of the two frames below remain.
  RunLua(movie_->GetLuaState(), "events = ''");
  Component& late = Add(*modalDock_);
  int ready = 0;
  late.OnScriptReady().Connect([&] {
    ++ready;
    EXPECT_EQ(velora::testing::GlobalText(movie_->GetLuaState(), "events"), "R1 update 3;R2 ready;");
  });
  // Updates are numbered from the count: two frames have run, so the next updates get 3 and 4.
  ASSERT_EQ(movie_->GetFrameCount(), 2u);
  Frames(2);
  // R2, attached between frames, gets ready in frame 3 after R1's update and just before its own
  // first update; the listener above runs after the script's ready note is logged.
  EXPECT_EQ(Events(), "R1 update 3;R2 ready;R2 update 3;R1 update 4;R2 update 4;");
  EXPECT_EQ(ready, 1);
}

TEST_F(FramesTest, EveryAssetIsNotifiedAtEveryUpdateInSceneOrder) {
  std::string order;
  Component& top = Add(*modalDock_);
  movie_->GetRoot().OnUpdate().Connect([&] { order += "root "; });
  gizmoDock_->OnUpdate().Connect([&] { order += "gizmo "; });
  component_->OnUpdate().Connect([&] { order += "component "; });
  modalDock_->OnUpdate().Connect([&] { order += "modal "; });
  top.OnUpdate().Connect([&] { order += "top "; });
  Frames(2);
  // Parents come before children and the gizmo dock's subtree before the modal dock's, the same in
  // both frames.
  EXPECT_EQ(order, "root gizmo component modal top root gizmo component modal top ");
}

TEST_F(FramesTest, AnAssetDestroyedDuringAFrameIsNotUpdated) {
  auto doomed = std::make_unique<Component>();
  ASSERT_TRUE(modalDock_->Attach(*doomed));
  int doomedUpdates = 0;
  doomed->OnUpdate().Connect([&] { ++doomedUpdates; });
  // R1's update comes before the modal dock's children, so doomed is destroyed mid-frame before
  // its turn; destroying it also takes it out of the dock.
  component_->OnUpdate().Connect([&] { doomed.reset(); });
  EXPECT_TRUE(Frame());
  EXPECT_EQ(doomedUpdates, 0);
  EXPECT_EQ(modalDock_->GetChildren().size(), 0u);
}

TEST_F(FramesTest, NoFrameWithoutRenderingAStageOrAMovie) {
  const uint64_t before = movie_->GetFrameCount();
  movie_->ForceUpdateEnable(true);
  movie_->EnableRender(false);
  // Forcing updates doesn't help while rendering is off.
  EXPECT_FALSE(Frame());
  nuvex::GLESStage bare;
  movie_->EnableRender(true);
  // A stage that was never initialised can't be drawn on either, and neither refused frame is
  // counted.
  EXPECT_FALSE(movie_->UpdateAndRender(bare, context_));
  EXPECT_EQ(movie_->GetFrameCount(), before);
  EXPECT_TRUE(Frame());
  nuvex::Movie unloaded;
  EXPECT_FALSE(unloaded.UpdateAndRender(stage_, context_));
  EXPECT_EQ(unloaded.GetFrameCount(), 0u);
}

TEST_F(FramesTest, AFrameKeepsTheViewportItWasDrawnWith) {
  context_.SetViewport(0, 0, 640, 480);
  Frame();
  EXPECT_EQ(movie_->GetViewport(), (nuvex::Viewport{0, 0, 640, 480}));
}

TEST_F(FramesTest, RequestsOfAReferencedMoviesClipsCount) {
  const auto path = BuildMovie("ticker",
                               {
                                   {"manifest.json", R"({"name": "T", "locales": {"en-us": {}},
          "libraries": [{"name": "Ticker", "characters": [{"name": "Tick", "script": "tick.lua"}]}]})"},
                                   {"tick.lua", "nuvex.RequestFrames(3)"},
                               });
  auto ticker = std::make_shared<nuvex::Movie>();
  ASSERT_TRUE(ticker->Load(path, u"en-us", true));
  movie_->GetLibraryManager().AddReferencedLibrary(ticker);
  Component tick;
  ASSERT_TRUE(gizmoDock_->Attach(tick));
  // The clip comes from the referenced movie's library, yet its request for three frames keeps
  // frames coming in this movie.
  ASSERT_TRUE(tick.SetComponentClipCharacter(u"Ticker", u"Tick"));
  EXPECT_EQ(Frames(4), (std::vector<bool>{true, true, true, false}));
}

}  // namespace
