/*
 * Supports engine tests. TraceCollector keeps every engine trace while it lives. EngineTest
 * initialises the engine and a stage for a dummy window handle, and writes and packs movies under
 * the device's fs folder. HomeMovieTest loads the movie built from kHomeMovie and finds its two
 * docks. GlobalText and RunLua read and run Lua in a movie's state. The base constructor
 * initialises the engine before HomeMovieTest loads into it, and the base destructor tears the
 * engine down only after the derived members are gone.
 */
#include "tests/support/nuvex/engine_fixture.h"

#include <fstream>

#include "platform/ce/text.h"
#include "platform/nuvex/engine.h"
#include "platform/nuvex/resource_cache.h"
#include "tools/velora-movie/pack.h"

namespace velora::testing {

// The handler runs for each trace until the destructor disconnects it, so it never touches a
// destroyed collector.
TraceCollector::TraceCollector()
    : connection_(nuvex::Debug::OnTrace.Connect(
          [this](std::u16string_view text) { texts_.push_back(ce::Utf16ToUtf8(text)); })) {}

TraceCollector::~TraceCollector() { nuvex::Debug::OnTrace.Disconnect(connection_); }

const std::map<std::string, std::string> kHomeMovie = {
    {"manifest.json", R"({
  "name": "Home",
  "main": "main.lua",
  "docks": ["GizmoDock", "ModalDock"],
  "libraries": [
    {"name": "Gizmos", "characters": [
      {"name": "Recorder", "script": "gizmos/recorder.lua"},
      {"name": "Broken", "script": "gizmos/broken.lua"},
      {"name": "Request", "script": "gizmos/request.lua"}
    ]}
  ],
  "locales": {
    "en-us": {"Title": "Home", "Greeting": "Hello"},
    "de-de": {"Title": "Startseite"}
  }
})"},
    {"main.lua", R"(
events = ""
takers = {}
function note(text) events = events .. text .. ";" end
)"},
    {"gizmos/recorder.lua", R"(
local clip = ...
clips = (clips or 0) + 1
local name = "R" .. clips
function clip:OnReady() note(name .. " ready") end
function clip:OnUpdate(frame) note(name .. " update " .. frame) end
function clip:OnKey(type, code, repeated)
  note(name .. " key " .. type .. " " .. code .. " " .. tostring(repeated))
  return takers[name] == true
end
function clip:OnMouse(message, x, y)
  note(name .. " mouse " .. message .. " " .. x .. " " .. y)
  return takers[name] == true
end
function clip:OnSwipe(code, x, y)
  note(name .. " swipe " .. code .. " " .. x .. " " .. y)
  return takers[name] == true
end
)"},
    {"gizmos/broken.lua", R"(local clip = ...
function clip:OnKey() error("key handler failed") end
error("broken character")
)"},
    {"gizmos/request.lua", R"(note("request " .. tostring(_request)))"},
};

EngineTest::EngineTest() {
  EXPECT_TRUE(nuvexInitialize());
  // Any non-null handle will do: nothing is drawn.
  EXPECT_TRUE(stage_.Initialize(reinterpret_cast<HWND>(uintptr_t{1})));
  context_.SetViewport(0, 0, 480, 640);
}

EngineTest::~EngineTest() {
  nuvex::ResourceCache::Destroy();
  // The resource cache is destroyed first, while the engine is still initialised.
  nuvexDeinitialize();
}

std::u16string EngineTest::BuildHomeMovie() { return BuildMovie("home", kHomeMovie); }

std::filesystem::path EngineTest::HostPath(const std::string& relative) const {
  return device_.path() / "fs" / relative;
}

std::u16string EngineTest::BuildMovie(const std::string& name, const std::map<std::string, std::string>& files) {
  const auto source = HostPath("Sources/" + name);
  // Parent folders are made per file, so a key like gizmos/recorder.lua first creates
  // Sources/<name>/gizmos.
  for (const auto& [relative, content] : files) {
    std::filesystem::create_directories((source / relative).parent_path());
    std::ofstream(source / relative, std::ios::binary) << content;
  }
  std::string error;
  const auto packed = velora::movie::PackMovieDirectory(source, error);
  // On a packing error the test is marked failed but goes on, and the answer is an empty path.
  if (!packed) {
    ADD_FAILURE() << "packing " << name << ": " << error;
    return std::u16string();
  }
  std::filesystem::create_directories(HostPath("Movies"));
  std::ofstream(HostPath("Movies/" + name + ".nuvex"), std::ios::binary) << *packed;
  // For the name home this gives \Movies\home.nuvex, a CE path with backslashes.
  return u"\\Movies\\" + ce::Utf8ToUtf16(name) + u".nuvex";
}

HomeMovieTest::HomeMovieTest() {
  EXPECT_TRUE(movie_->Load(BuildHomeMovie(), u"en-us", false));
  gizmoDock_ = movie_->GetRoot().FindFirst(u"GizmoDock");
  modalDock_ = movie_->GetRoot().FindFirst(u"ModalDock");
  EXPECT_NE(gizmoDock_, nullptr);
  EXPECT_NE(modalDock_, nullptr);
}

nuvex::Component& HomeMovieTest::Add(nuvex::Asset& parent, const char16_t* character) {
  // Components are held by unique_ptr, so the reference returned below stays valid as the vector
  // grows.
  components_.push_back(std::make_unique<nuvex::Component>());
  nuvex::Component& component = *components_.back();
  EXPECT_TRUE(parent.Attach(component));
  EXPECT_TRUE(component.SetComponentClipCharacter(u"Gizmos", character));
  return component;
}

std::string HomeMovieTest::Events() const { return GlobalText(movie_->GetLuaState(), "events"); }

bool HomeMovieTest::Frame() { return movie_->UpdateAndRender(stage_, context_); }

// Calls Lua's tostring on the global, so nil and numbers come back as text; the string is copied
// before the pop, which may free it.
std::string GlobalText(lua_State* L, const char* name) {
  lua_getglobal(L, "tostring");
  lua_getglobal(L, name);
  lua_call(L, 1, 1);
  std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  return text;
}

void RunLua(lua_State* L, const std::string& code) {
  // luaL_dostring leaves the error message on the stack; it is reported and then popped to keep
  // the stack balanced.
  if (luaL_dostring(L, code.c_str()) != 0) {
    ADD_FAILURE() << lua_tostring(L, -1);
    lua_pop(L, 1);
  }
}

}  // namespace velora::testing
