/*
 * Checks the scene tree and library lookup of a loaded movie through the HomeMovieTest fixture,
 * which supplies movie_, its two docks, traces_ and the Add and Frame helpers. Components hang
 * under the root's docks or under each other. They take their movie from the tree or from a
 * context node, and they reach character scripts through the movie's libraries. DumpScene renders
 * the whole tree as text. LibraryManagerTest loads a second movie whose libraries the home movie
 * borrows by reference, counted once per add, and whose Lua state stays in use by clips made from
 * it.
 */
#include "platform/nuvex/scene_dump.h"

#include <gtest/gtest.h>

#include "platform/nuvex/component.h"
#include "platform/nuvex/movie.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using nuvex::Component;
using velora::testing::GlobalText;

class SceneTest : public velora::testing::HomeMovieTest {};

// The root's children are the two docks in manifest order, and each dock points back to the movie
// and the root. FindFirst returns null when nothing matches, and a match that differs only in case
// does not count.
TEST_F(SceneTest, TheDocksOfTheManifestAreGroupsOfTheMovie) {
  const auto& docks = movie_->GetRoot().GetChildren();
  ASSERT_EQ(docks.size(), 2u);
  EXPECT_EQ(docks[0], gizmoDock_);
  EXPECT_EQ(docks[1], modalDock_);
  EXPECT_EQ(gizmoDock_->GetName(), u"GizmoDock");
  EXPECT_EQ(gizmoDock_->GetMovie(), movie_.get());
  EXPECT_EQ(gizmoDock_->GetParent(), &movie_->GetRoot());
  EXPECT_EQ(movie_->GetRoot().FindFirst(u"gizmodock"), nullptr) << "names are exact";
  EXPECT_EQ(movie_->GetRoot().FindFirst(u"Nowhere"), nullptr);
}

// Add with no character name gives the Recorder character of Gizmos, as the dump's first component
// line shows. A bare Component has no clip, so it prints "-" in place of library/character.
TEST_F(SceneTest, TheDumpShowsDocksAndComponentsInOrder) {
  Component& clock = Add(*gizmoDock_);
  Add(*gizmoDock_, u"Request");
  Component bare;
  ASSERT_TRUE(modalDock_->Attach(bare));
  Component& nested = Add(clock);
  // 2457600 is 37.5 × 65536, so the dump prints opacity in 65536ths; by the same rule the raw 1
  // set on nested comes out as 0.00002.
  clock.SetOpacity(2457600);  // 37.5
  clock.SetSmartComponent(true);
  nested.SetVisible(false);
  nested.SetOpacity(1);
  // Two frames make the dump's frames line read 2.
  Frame();
  Frame();
  // Each nesting level indents two more spaces, and a parent's children print right after its line
  // in attach order, so nested appears between clock and Request.
  EXPECT_EQ(nuvex::DumpScene(*movie_),
            "movie \\Movies\\home.nuvex\n"
            "locale en-us\n"
            "frames 2\n"
            "viewport 0 0 480 640\n"
            "dock GizmoDock\n"
            "  component Gizmos/Recorder visible=yes opacity=37.5 smart=yes\n"
            "    component Gizmos/Recorder visible=no opacity=0.00002 smart=no\n"
            "  component Gizmos/Request visible=yes opacity=100 smart=no\n"
            "dock ModalDock\n"
            "  component - visible=yes opacity=100 smart=no\n");
}

// Passing false as Attach's second argument puts second at the front, ahead of first, which Add
// had already attached.
TEST_F(SceneTest, AttachingFirstPutsTheComponentBeforeTheOthers) {
  Component& first = Add(*gizmoDock_);
  Component second;
  ASSERT_TRUE(gizmoDock_->Attach(second, false));
  EXPECT_EQ(gizmoDock_->GetChildren(), (std::vector<nuvex::Asset*>{&second, &first}));
}

// Attach refuses a component that already has a parent, which then stays under gizmoDock_. It also
// refuses the component itself as parent and any parent lying below it. Detaching before the last
// try shows that refusal comes from the child relation, not from an existing parent.
TEST_F(SceneTest, AttachingIsRefusedForAnAttachedComponentOrAroundItsParent) {
  Component& component = Add(*gizmoDock_);
  EXPECT_FALSE(modalDock_->Attach(component));
  EXPECT_EQ(component.GetParent(), gizmoDock_);
  EXPECT_FALSE(component.Attach(component));
  Component& child = Add(component);
  component.Detach();
  EXPECT_FALSE(child.Attach(component)) << "a component cannot go below its own child";
  EXPECT_EQ(component.GetParent(), nullptr);
}

// destroyed drops out of the children list when its scope ends, with no Detach call; the count of
// 3 inside the block shows it was there until then.
TEST_F(SceneTest, DetachedAndDestroyedComponentsLeaveTheScene) {
  Component& kept = Add(*gizmoDock_);
  Component& detached = Add(*gizmoDock_);
  {
    Component destroyed;
    ASSERT_TRUE(gizmoDock_->Attach(destroyed));
    EXPECT_EQ(gizmoDock_->GetChildren().size(), 3u);
  }
  detached.Detach();
  EXPECT_EQ(detached.GetParent(), nullptr);
  EXPECT_EQ(detached.GetMovie(), nullptr);
  // A second Detach on a component that already has no parent changes nothing.
  detached.Detach();
  EXPECT_EQ(gizmoDock_->GetChildren(), (std::vector<nuvex::Asset*>{&kept}));
}

// Dropping the movie clears the parent and movie of the dock's direct child, but the link between
// component and child stays.
TEST_F(SceneTest, ComponentsOutliveTheirMovie) {
  Component& component = Add(*gizmoDock_);
  Component& child = Add(component);
  lua_State* L = component.GetComponentClip()->GetLuaState();
  movie_.reset();
  EXPECT_EQ(component.GetParent(), nullptr);
  EXPECT_EQ(component.GetMovie(), nullptr);
  EXPECT_EQ(child.GetParent(), &component);
  // Reading a global from L after the movie is gone only works because the clips keep the Lua
  // state alive.
  EXPECT_EQ(GlobalText(L, "clips"), "2") << "the clips keep the state";
  // With no movie there is no library to search, so setting a clip character fails.
  EXPECT_FALSE(component.SetComponentClipCharacter(u"Gizmos", u"Recorder"));
}

// A component in no movie's tree counts as in the movie of the node whose
// context it took, as long as that movie exists.
TEST_F(SceneTest, AContextLendsItsMovieToAComponentInNoMovie) {
  Component row;
  Component loose;
  row.SetContext(loose);
  EXPECT_EQ(row.GetMovie(), nullptr) << "a node in no movie lends none";
  row.SetContext(*gizmoDock_);
  EXPECT_EQ(row.GetMovie(), movie_.get());
  EXPECT_TRUE(row.SetComponentClipCharacter(u"Gizmos", u"Recorder")) << "its libraries are found through it";
  ASSERT_TRUE(loose.Attach(row));
  EXPECT_EQ(row.GetMovie(), movie_.get()) << "a parent in no movie leaves the context in force";
  movie_.reset();
  EXPECT_EQ(row.GetMovie(), nullptr);
}

// A clip character needs a movie, an existing library and an existing character; every failed
// attempt here leaves GetComponentClip null.
TEST_F(SceneTest, ClipsAreFoundThroughTheMoviesLibraries) {
  Component loose;
  EXPECT_FALSE(loose.SetComponentClipCharacter(u"Gizmos", u"Recorder")) << "not in a movie";
  ASSERT_TRUE(gizmoDock_->Attach(loose));
  EXPECT_FALSE(loose.SetComponentClipCharacter(u"Gizmos", u"Nobody"));
  EXPECT_FALSE(loose.SetComponentClipCharacter(u"Widgets", u"Recorder"));
  EXPECT_FALSE(loose.SetComponentClipCharacter(nullptr));
  EXPECT_EQ(loose.GetComponentClip(), nullptr);

  ASSERT_TRUE(loose.SetComponentClipCharacter(u"Gizmos", u"Recorder"));
  const nuvex::ComponentClip* clip = loose.GetComponentClip();
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->GetLibraryName(), u"Gizmos");
  EXPECT_EQ(clip->GetCharacterName(), u"Recorder");
  // Characters of the home movie run in the home movie's own Lua state.
  EXPECT_EQ(clip->GetLuaState(), movie_->GetLuaState());
  // PushTable leaves the clip table on top, and getfield pushes OnKey above it, so two values are
  // popped to restore the stack.
  clip->PushTable();
  lua_getfield(clip->GetLuaState(), -1, "OnKey");
  EXPECT_TRUE(lua_isfunction(clip->GetLuaState(), -1)) << "the script filled the clip table";
  lua_pop(clip->GetLuaState(), 2);

  // The overload taking a Character pointer switches an existing clip to another character of the
  // same library.
  ASSERT_TRUE(loose.SetComponentClipCharacter(movie_->GetLibrary()->GetCharacter(u"Request")));
  EXPECT_EQ(loose.GetComponentClip()->GetCharacterName(), u"Request");
}

TEST_F(SceneTest, AFailingCharacterScriptIsTracedAndKeepsWhatItSet) {
  Component& broken = Add(*gizmoDock_, u"Broken");
  ASSERT_EQ(traces_.Texts().size(), 1u);
  EXPECT_NE(traces_.Texts()[0].find("gizmos/broken.lua:3: broken character"), std::string::npos) << traces_.Texts()[0];
  // OnKey was assigned before the script failed, so the key event reaches it. It fails in turn,
  // ProcessKeyEvent answers false, and a second trace appears.
  EXPECT_FALSE(movie_->ProcessKeyEvent(1, 5, false));
  ASSERT_EQ(traces_.Texts().size(), 2u) << "its OnKey was set before the failure and ran";
  EXPECT_NE(traces_.Texts()[1].find("key handler failed"), std::string::npos);
  // The failed script does not take the clip away.
  EXPECT_NE(broken.GetComponentClip(), nullptr);
}

// GetLibrary with no name gives the Gizmos library, which shares the movie's path.
TEST_F(SceneTest, LibrariesNameTheirCharactersByIndexAndName) {
  nuvex::Library* library = movie_->GetLibrary(u"Gizmos");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library, movie_->GetLibrary());
  EXPECT_EQ(movie_->GetLibrary(u"Widgets"), nullptr);
  EXPECT_EQ(&library->GetMovie(), movie_.get());
  EXPECT_EQ(library->GetPath(), movie_->GetPath());
  // Three characters give valid indexes 0 to 2, so -1 and 3 both return null; Broken sits at index
  // 1.
  ASSERT_EQ(library->GetCharacterCount(), 3);
  const nuvex::Character* broken = library->GetCharacter(1);
  ASSERT_NE(broken, nullptr);
  EXPECT_EQ(broken->GetName(), u"Broken");
  EXPECT_EQ(broken->GetIndex(), 1);
  EXPECT_EQ(&broken->GetLibrary(), library);
  EXPECT_EQ(library->GetCharacter(u"Broken"), broken);
  EXPECT_EQ(library->GetCharacter(-1), nullptr);
  EXPECT_EQ(library->GetCharacter(3), nullptr);
  // Character lookup by name is case-sensitive.
  EXPECT_EQ(library->GetCharacter(u"broken"), nullptr);
}

// Builds a second movie, widgets, with the libraries Widgets (one character, Dial) and Spares
// (empty). main.lua sets dials to 0 and each run of dial.lua adds 1, so dials tells how often
// dial.lua ran in that state.
class LibraryManagerTest : public velora::testing::HomeMovieTest {
 protected:
  LibraryManagerTest() {
    const auto path = BuildMovie("widgets",
                                 {
                                     {"manifest.json", R"({"name": "W", "main": "main.lua", "locales": {"en-us": {}},
            "libraries": [{"name": "Widgets", "characters": [{"name": "Dial", "script": "dial.lua"}]},
                          {"name": "Spares", "characters": []}]})"},
                                     {"main.lua", "dials = 0"},
                                     {"dial.lua", "dials = dials + 1"},
                                 });
    // A failed load is reported, but the fixture is still built.
    EXPECT_TRUE(widgets_->Load(path, u"en-us", true));
  }

  // Held by shared_ptr so AddReferencedLibrary can share ownership and keep the movie alive after
  // widgets_ is reset.
  std::shared_ptr<nuvex::Movie> widgets_ = std::make_shared<nuvex::Movie>();
};

TEST_F(LibraryManagerTest, FindsOwnLibrariesByNameOrByTheMoviesPath) {
  auto& manager = movie_->GetLibraryManager();
  EXPECT_EQ(manager.GetLibrary(u"Gizmos"), movie_->GetLibrary());
  EXPECT_EQ(manager.GetLibrary(u"\\Movies\\home.nuvex"), movie_->GetLibrary());
  EXPECT_EQ(manager.GetLibrary(u"/MOVIES/Home.nuvex"), movie_->GetLibrary());
  EXPECT_EQ(manager.GetLibrary(u"\\Movies\\home"), nullptr);
  EXPECT_EQ(manager.GetLibrary(u""), nullptr);
  EXPECT_EQ(manager.GetLibrary(u"Widgets"), nullptr);
}

TEST_F(LibraryManagerTest, AReferencedMovieLendsItsLibrariesAndStaysAlive) {
  auto& manager = movie_->GetLibraryManager();
  lua_State* widgetsState = widgets_->GetLuaState();
  // The manager takes shared ownership, so resetting widgets_ right after leaves the movie alive.
  manager.AddReferencedLibrary(widgets_);
  widgets_.reset();

  nuvex::Library* widgets = manager.GetLibrary(u"Widgets");
  ASSERT_NE(widgets, nullptr);
  // widgets holds Widgets and then Spares, so its path resolves to Widgets, while Spares is still
  // reachable by name.
  EXPECT_EQ(manager.GetLibrary(u"\\Movies\\widgets.nuvex"), widgets) << "a movie's path gives its first library";
  EXPECT_EQ(manager.GetLibrary(u"Spares")->GetName(), u"Spares");

  Component dial;
  ASSERT_TRUE(gizmoDock_->Attach(dial));
  ASSERT_TRUE(dial.SetComponentClipCharacter(u"Widgets", u"Dial"));
  // Setting the clip ran dial.lua in widgets' state, moving dials there from 0 to 1, while the
  // home state never defined it.
  EXPECT_EQ(dial.GetComponentClip()->GetLuaState(), widgetsState) << "a clip runs in its character's movie";
  EXPECT_EQ(GlobalText(widgetsState, "dials"), "1");
  EXPECT_EQ(GlobalText(movie_->GetLuaState(), "dials"), "nil");

  // Removal matches the path without regard to case. Once the only reference is gone the library
  // is no longer found, and a repeated removal returns false.
  EXPECT_TRUE(manager.RemoveReferencedLibrary(u"\\movies\\WIDGETS.nuvex"));
  EXPECT_EQ(manager.GetLibrary(u"Widgets"), nullptr);
  EXPECT_FALSE(manager.RemoveReferencedLibrary(u"\\Movies\\widgets.nuvex"));
  // The clip made while the reference stood still reads from widgets' state after the removal.
  EXPECT_EQ(GlobalText(dial.GetComponentClip()->GetLuaState(), "dials"), "1") << "the clip keeps the state";
}

// Two adds of the same movie take two removals: after the first one Widgets is still found, and
// after the second it is gone.
TEST_F(LibraryManagerTest, EachAddingNeedsItsOwnRemoval) {
  auto& manager = movie_->GetLibraryManager();
  manager.AddReferencedLibrary(widgets_);
  manager.AddReferencedLibrary(widgets_);
  EXPECT_TRUE(manager.RemoveReferencedLibrary(u"\\Movies\\widgets.nuvex"));
  EXPECT_NE(manager.GetLibrary(u"Widgets"), nullptr);
  EXPECT_TRUE(manager.RemoveReferencedLibrary(u"\\Movies\\widgets.nuvex"));
  EXPECT_EQ(manager.GetLibrary(u"Widgets"), nullptr);
}

}  // namespace
