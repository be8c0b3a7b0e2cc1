/*
 * Tests the nuvex script functions GetMovie, FindGroup and GetComponent as seen from a movie's Lua
 * state. The fixture sets three type records, loads a movie with two docks, and attaches a
 * component whose Keeper clip stores its first argument in the global kept. Global reads back the
 * pointer and type record held in a userdata the scripts kept. The cases show which objects the
 * functions hand out, and that they refuse wrong types, destroyed components, a movie gone from
 * under a surviving state, and classes that were never declared.
 */
#include "platform/nuvex/scene_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/nuvex/asset.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/swig_object.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using velora::testing::GlobalText;
using velora::testing::RunLua;

// The type records a binding module would declare for the engine's classes.
swig_type_info* Record(int which) {
  // The three slots give three distinct addresses; the tests compare the records only by address.
  static char records[3];
  return reinterpret_cast<swig_type_info*>(&records[which]);
}

class SceneScriptTest : public velora::testing::EngineTest {
 protected:
  SceneScriptTest() {
    // Set before Load so that the engine can wrap its objects for scripts; the destructor clears
    // them again.
    nuvex::Movie::s_pvSwigType = Record(0);
    nuvex::Group::s_pvSwigType = Record(1);
    nuvex::Component::s_pvSwigType = Record(2);
    const auto path = BuildMovie("scene",
                                 {{"manifest.json", R"({
  "name": "Scene",
  "docks": ["GizmoDock", "ModalDock"],
  "libraries": [{"name": "Parts", "characters": [{"name": "Keeper", "script": "keeper.lua"}]}],
  "locales": {"en-us": {}}
})"},
                                  {"keeper.lua", "kept = ..."}});
    EXPECT_TRUE(movie_->Load(path, u"en-us", false));
    dock_ = movie_->GetRoot().FindFirst(u"GizmoDock");
    EXPECT_TRUE(dock_->Attach(component_));
    EXPECT_TRUE(component_.SetComponentClipCharacter(u"Parts", u"Keeper"));
  }
  ~SceneScriptTest() override {
    nuvex::Movie::s_pvSwigType = nullptr;
    nuvex::Group::s_pvSwigType = nullptr;
    nuvex::Component::s_pvSwigType = nullptr;
  }

  lua_State* L() { return movie_->GetLuaState(); }

  // The native object and type record behind a global script object.
  std::pair<void*, swig_type_info*> Global(const char* name) {
    lua_getglobal(L(), name);
    std::pair<void*, swig_type_info*> found{nullptr, nullptr};
    if (lua_type(L(), -1) == LUA_TUSERDATA) {
      // The userdata block is read as a SwigObject, whose pointer and type fields are returned.
      const auto* object = static_cast<const nuvex::SwigObject*>(lua_touserdata(L(), -1));
      found = {object->pointer, object->type};
    }
    lua_pop(L(), 1);
    return found;
  }

  std::unique_ptr<nuvex::Movie> movie_ = std::make_unique<nuvex::Movie>();
  nuvex::Asset* dock_ = nullptr;
  nuvex::Component component_;
};

TEST_F(SceneScriptTest, ScriptsReachTheirMovieItsDocksAndAClipsComponent) {
  RunLua(L(),
         "movie = nuvex.GetMovie() "
         "dock = nuvex.FindGroup(movie, 'GizmoDock') "
         "component = nuvex.GetComponent(kept) "
         "componentMovie = nuvex.GetMovie(component) "
         "dockMovie = nuvex.GetMovie(dock)");
  using Found = std::pair<void*, swig_type_info*>;
  // Each object comes back with the record of its class: the movie, the dock as a Group, and the
  // component.
  EXPECT_EQ(Global("movie"), Found(movie_.get(), Record(0)));
  EXPECT_EQ(Global("dock"), Found(dock_, Record(1)));
  EXPECT_EQ(Global("component"), Found(&component_, Record(2)));
  // Both the component and the dock lead back to the same movie.
  EXPECT_EQ(Global("componentMovie"), Found(movie_.get(), Record(0)));
  EXPECT_EQ(Global("dockMovie"), Found(movie_.get(), Record(0)));
}

TEST_F(SceneScriptTest, WhatIsNoGroupOrNoObjectOfTheEngine) {
  struct Case {
    const char* code;
    const char* want;
  };
  const Case cases[] = {
      {"return nuvex.FindGroup(nuvex.GetMovie(), 'NoSuchDock')", "nil"},
      {"return nuvex.FindGroup(nuvex.GetMovie(), '')", "nil"},  // the nameless root
      {"return pcall(nuvex.FindGroup, nil, 'GizmoDock')", "false"},
      {"return pcall(nuvex.FindGroup, nuvex.GetComponent(kept), 'GizmoDock')", "false"},
      {"return pcall(nuvex.GetComponent, {})", "false"},
      {"return pcall(nuvex.GetMovie, 'GizmoDock')", "false"},
      {"return pcall(nuvex.GetMovie, nuvex.GetMovie())", "false"},
  };
  for (const Case& c : cases) {
    // Wrapping each case in a function makes its first return value the answer; a pcall case gives
    // false when the call raises.
    RunLua(L(), std::string("answer = tostring((function() ") + c.code + " end)())");
    EXPECT_EQ(GlobalText(L(), "answer"), c.want) << c.code;
  }
}

TEST_F(SceneScriptTest, AComponentInNoSceneHasNoMovie) {
  RunLua(L(), "component = nuvex.GetComponent(kept)");
  // Detaching takes the component out of the scene while the script still holds it.
  component_.Detach();
  RunLua(L(), "answer = tostring(nuvex.GetMovie(component))");
  EXPECT_EQ(GlobalText(L(), "answer"), "nil");
}

// A clip shown elsewhere keeps the state of its movie alive; the movie and
// its groups that a script kept are refused from then on.
TEST_F(SceneScriptTest, AStateThatOutlivesItsMovieFindsNone) {
  // This shared state keeps the Lua state alive after movie_ is reset.
  const std::shared_ptr<nuvex::ScriptState> state = movie_->GetScriptState();
  RunLua(L(), "movie = nuvex.GetMovie() dock = nuvex.FindGroup(movie, 'GizmoDock')");
  component_.Detach();
  movie_.reset();
  RunLua(state->GetLuaState(),
         "answer = tostring(nuvex.GetMovie()) .. ' ' .. tostring(pcall(nuvex.FindGroup, movie, 'GizmoDock')) .. "
         "' ' .. tostring(pcall(nuvex.GetMovie, dock))");
  // GetMovie returns nil, and both kept objects are refused with an error.
  EXPECT_EQ(GlobalText(state->GetLuaState(), "answer"), "nil false false");
}

// Scripts may keep a component past its life (a page detaching it by name
// destroys it): it is refused, not read.
TEST_F(SceneScriptTest, AComponentThatWentIsRefused) {
  auto other = std::make_unique<nuvex::Component>();
  ASSERT_TRUE(dock_->Attach(*other));
  ASSERT_TRUE(other->SetComponentClipCharacter(u"Parts", u"Keeper"));
  RunLua(L(), "component = nuvex.GetComponent(kept)");
  // Destroying the component while a script still holds it.
  other.reset();
  RunLua(L(), "answer = tostring(pcall(nuvex.GetMovie, component))");
  EXPECT_EQ(GlobalText(L(), "answer"), "false");
}

// Until a binding module declares the classes, the engine takes no object.
TEST_F(SceneScriptTest, WithoutDeclaredClassesNoObjectIsTaken) {
  RunLua(L(), "movie = nuvex.GetMovie()");
  // Clearing only the Movie record is enough to refuse the movie the script kept.
  nuvex::Movie::s_pvSwigType = nullptr;
  RunLua(L(), "answer = tostring(pcall(nuvex.FindGroup, movie, 'GizmoDock'))");
  EXPECT_EQ(GlobalText(L(), "answer"), "false");
}

}  // namespace
