/*
 * Drives nuvex::Movie::Load against movie files that the EngineTest fixture builds, or that
 * WriteRaw writes byte for byte, and checks what a load leaves behind: path, locale, library, Lua
 * state and traces. A failed load runs nothing and calls no OnScriptState listener. A successful
 * load calls each connected listener once, in connection order, before the main script's first
 * line. A main script that raises an error is traced, and the load still counts as a success.
 * Every test shares the fixture's single movie_, so a second Load on it meets the already-loaded
 * rule.
 */
#include "platform/nuvex/movie.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "lua.hpp"
#include "platform/nuvex/component.h"
#include "platform/nuvex/engine.h"
#include "platform/nuvex/movie_package.h"
#include "tests/support/nuvex/engine_fixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using velora::testing::GlobalText;

// The chunk compiled from `source`, as string.dump gives it.
std::string PrecompiledChunk(const char* source) {
  // A separate Lua state compiles the source, so the chunk does not depend on any movie's state;
  // if compilation fails the returned string stays empty.
  lua_State* L = luaL_newstate();
  std::string bytes;
  if (luaL_loadstring(L, source) == 0) {
    // lua_dump hands the binary chunk to the writer in pieces, and appending each piece rebuilds
    // the whole chunk; returning 0 tells Lua the write succeeded.
    lua_dump(
        L,
        [](lua_State*, const void* piece, size_t size, void* to) {
          static_cast<std::string*>(to)->append(static_cast<const char*>(piece), size);
          return 0;
        },
        &bytes);
  }
  // The dumped bytes already live in the string, so the compiling state can be closed before
  // returning.
  lua_close(L);
  return bytes;
}

// WriteRaw's host file and the backslash path it returns name the same file, which is how Load is
// given bytes the fixture never packed.
class MovieLoadTest : public velora::testing::EngineTest {
 protected:
  // Writes raw bytes as fs/Movies/raw.nuvex.
  std::u16string WriteRaw(const std::string& bytes) {
    // The reject tests write before any movie is built, so the Movies folder may not exist yet;
    // without it the ofstream would not open and the write would be dropped without an error.
    std::filesystem::create_directories(HostPath("Movies"));
    // Opening truncates any earlier raw.nuvex, so each call replaces the previous bytes; the
    // temporary stream is flushed and closed at the end of the statement, before Load reads the
    // file.
    std::ofstream(HostPath("Movies/raw.nuvex"), std::ios::binary) << bytes;
    return u"\\Movies\\raw.nuvex";
  }

  // Returns the exact bytes of the built home movie, the base the corruption test alters.
  std::string HomeFile() {
    BuildHomeMovie();
    std::ifstream file(HostPath("Movies/home.nuvex"), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }

  // Starts unloaded, and the tests rely on it refusing a second Load once one has succeeded.
  nuvex::Movie movie_;
};

TEST_F(MovieLoadTest, LoadsPathLocaleAndLibraries) {
  const auto path = BuildHomeMovie();
  // Before Load the movie has no Lua state; passing true as the third argument makes it a
  // reference movie.
  EXPECT_FALSE(movie_.IsLoaded());
  EXPECT_EQ(movie_.GetLuaState(), nullptr);
  ASSERT_TRUE(movie_.Load(path, u"en-us", true));
  EXPECT_TRUE(movie_.IsLoaded());
  EXPECT_TRUE(movie_.IsReference());
  EXPECT_EQ(movie_.GetPath(), path);
  EXPECT_EQ(movie_.GetLocale().GetName(), u"en-us");
  EXPECT_EQ(movie_.GetLocale().GetString(u"Greeting"), u"Hello");
  ASSERT_NE(movie_.GetLibrary(), nullptr);
  EXPECT_EQ(movie_.GetLibrary()->GetName(), u"Gizmos");
  // GlobalText shows an unset global as "nil", so an empty string here means the main script
  // defined events.
  EXPECT_EQ(GlobalText(movie_.GetLuaState(), "events"), "") << "the main script ran";
}

TEST_F(MovieLoadTest, TheLocaleNameIgnoresCaseAndPicksItsStrings) {
  // The request "DE-de" matches the manifest's lower-cased "de-de", and the locale reports itself
  // in that form.
  ASSERT_TRUE(movie_.Load(BuildHomeMovie(), u"DE-de", false));
  EXPECT_EQ(movie_.GetLocale().GetName(), u"de-de");
  EXPECT_EQ(movie_.GetLocale().GetString(u"Title"), u"Startseite");
  EXPECT_EQ(movie_.GetLocale().GetString(u"Greeting"), u"") << "no fall-back to another locale's strings";
}

TEST_F(MovieLoadTest, AMissingLocaleFailsAndTheSameMovieLoadsInAnother) {
  const auto path = BuildHomeMovie();
  int announced = 0;
  movie_.OnScriptState().Connect([&](lua_State*) { ++announced; });
  // fr-fr is not among the home movie's locales, so Load fails before any listener runs and leaves
  // movie_ able to load; the same path then loads in en-us with exactly one announcement.
  EXPECT_FALSE(movie_.Load(path, u"fr-fr", false));
  EXPECT_FALSE(movie_.IsLoaded());
  EXPECT_EQ(announced, 0);
  EXPECT_TRUE(movie_.Load(path, u"en-us", false));
  EXPECT_EQ(movie_.GetLocale().GetString(u"Title"), u"Home");
  EXPECT_EQ(announced, 1);
}

TEST_F(MovieLoadTest, ALoadedMovieIsNotLoadedAgain) {
  const auto path = BuildHomeMovie();
  ASSERT_TRUE(movie_.Load(path, u"en-us", false));
  const auto other = BuildMovie("other", {{"manifest.json", R"({"name": "Other", "locales": {"en-us": {}}})"}});
  // The other movie is valid, yet it is refused because movie_ already holds one, and the first
  // path stays.
  EXPECT_FALSE(movie_.Load(other, u"en-us", false));
  EXPECT_EQ(movie_.GetPath(), path);
}

TEST_F(MovieLoadTest, NothingLoadsBeforeTheEngineIsInitialised) {
  const auto path = BuildHomeMovie();
  // The built file is still on disk, so the refusal comes from the engine's state alone.
  nuvexDeinitialize();
  EXPECT_FALSE(movie_.Load(path, u"en-us", false));
}

struct BadFile {
  const char* what;
  std::string bytes;
};

// Names main.lua as the main script, while the package built from it holds only the manifest, so
// the load must fail on the missing script.
const std::string kManifestWithoutScript = R"({"name": "M", "main": "main.lua", "locales": {"en-us": {}}})";

class MovieLoadRejectTest : public MovieLoadTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(MovieLoadRejectTest, FailsWithoutRunningAnything) {
  int announced = 0;
  movie_.OnScriptState().Connect([&](lua_State*) { ++announced; });
  // Whatever stage rejects the bytes, nothing may be announced, so no script state is handed out
  // for a file that fails.
  EXPECT_FALSE(movie_.Load(WriteRaw(GetParam().bytes), u"en-us", false)) << GetParam().what;
  EXPECT_FALSE(movie_.IsLoaded());
  EXPECT_EQ(announced, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MovieLoadRejectTest,
    ::testing::Values(
        BadFile{"empty file", ""}, BadFile{"text", "this is not a movie"},
        BadFile{"no manifest", nuvex::EncodeMoviePackage({{"main.lua", "x = 1"}})},
        BadFile{"a manifest that is not JSON", nuvex::EncodeMoviePackage({{"manifest.json", "{"}})},
        BadFile{"an invalid manifest", nuvex::EncodeMoviePackage({{"manifest.json", R"({"locales": {}})"}})},
        BadFile{"a manifest with a number beyond a double",
                nuvex::EncodeMoviePackage({{"manifest.json",
                                            R"({"name": "M", "scale": 1e999, "locales": {"en-us": {}}})"}})},
        BadFile{"a script the file lacks", nuvex::EncodeMoviePackage({{"manifest.json", kManifestWithoutScript}})}));

TEST_F(MovieLoadTest, ACorruptedOrTruncatedFileFails) {
  const std::string good = HomeFile();
  std::string flipped = good;
  // Flips the lowest bit of the middle byte; then a copy one byte short is tried, and finally the
  // unaltered bytes, which must still load, showing that each failure came from the change.
  flipped[good.size() / 2] ^= 0x01;
  EXPECT_FALSE(movie_.Load(WriteRaw(flipped), u"en-us", false));
  EXPECT_FALSE(movie_.Load(WriteRaw(good.substr(0, good.size() - 1)), u"en-us", false));
  // Each WriteRaw overwrote the same file, and the two failures left movie_ unloaded, so this load
  // is allowed.
  EXPECT_TRUE(movie_.Load(WriteRaw(good), u"en-us", false));
}

TEST_F(MovieLoadTest, AMissingFileOrAPathOutsideTheDeviceFails) {
  BuildHomeMovie();
  // A missing file, a folder, and a path that climbs out of the device root with .. all fail; only
  // the last call, differing from the real path in case alone, opens the home movie.
  EXPECT_FALSE(movie_.Load(u"\\Movies\\missing.nuvex", u"en-us", false));
  EXPECT_FALSE(movie_.Load(u"\\Movies", u"en-us", false));
  EXPECT_FALSE(movie_.Load(u"\\..\\fs\\Movies\\home.nuvex", u"en-us", false));
  EXPECT_TRUE(movie_.Load(u"\\movies\\HOME.nuvex", u"en-us", false)) << "CE paths ignore case";
}

TEST_F(MovieLoadTest, TheScriptStateEventFiresBeforeTheFirstScriptLine) {
  const auto path = BuildMovie("early",
                               {{"manifest.json", R"({"name": "E", "main": "main.lua", "locales": {"en-us": {}}})"},
                                {"main.lua", "seenAtStart = fromListener .. ' ' .. tostring(second)"}});
  std::vector<std::string> calls;
  lua_State* announced = nullptr;
  // The first listener stores a global that main.lua reads on its first line, which proves that
  // listeners run before the script.
  movie_.OnScriptState().Connect([&](lua_State* L) {
    calls.push_back("first");
    announced = L;
    lua_pushstring(L, "set by the listener");
    lua_setglobal(L, "fromListener");
  });
  movie_.OnScriptState().Connect([&](lua_State* L) {
    calls.push_back("second");
    lua_pushboolean(L, 1);
    lua_setglobal(L, "second");
  });
  ASSERT_TRUE(movie_.Load(path, u"en-us", false));
  EXPECT_THAT(calls, ElementsAre("first", "second"));
  EXPECT_EQ(announced, movie_.GetLuaState());
  // The main chunk joins fromListener, a space and tostring(second), giving "set by the listener
  // true".
  EXPECT_EQ(GlobalText(movie_.GetLuaState(), "seenAtStart"), "set by the listener true");
  // No trace means the main chunk raised no error, so both globals existed when it started.
  EXPECT_TRUE(traces_.Texts().empty());
}

TEST_F(MovieLoadTest, AMovieWithoutMainScriptStillAnnouncesItsState) {
  // With no "main" entry no script runs, yet the state is still announced once.
  const auto path = BuildMovie("bare", {{"manifest.json", R"({"name": "B", "locales": {"en-us": {}}})"}});
  int announced = 0;
  movie_.OnScriptState().Connect([&](lua_State*) { ++announced; });
  ASSERT_TRUE(movie_.Load(path, u"en-us", false));
  EXPECT_EQ(announced, 1);
}

TEST_F(MovieLoadTest, AListenerConnectedLaterHearsOnceBeforeTheNextScriptRuns) {
  std::vector<std::string> calls;
  movie_.OnScriptState().Connect([&](lua_State*) { calls.push_back("early"); });
  ASSERT_TRUE(movie_.Load(BuildHomeMovie(), u"en-us", false));
  // Connected after the load, this listener does not fire for the main script; it fires before the
  // next script that runs, the first Request clip's.
  movie_.OnScriptState().Connect([&](lua_State* L) {
    calls.push_back("late");
    lua_pushstring(L, "the request");
    lua_setglobal(L, "_request");
  });
  EXPECT_THAT(calls, ElementsAre("early"));

  nuvex::Component first;
  nuvex::Component second;
  ASSERT_TRUE(movie_.GetRoot().FindFirst(u"GizmoDock")->Attach(first));
  ASSERT_TRUE(movie_.GetRoot().FindFirst(u"GizmoDock")->Attach(second));
  ASSERT_TRUE(first.SetComponentClipCharacter(u"Gizmos", u"Request"));
  ASSERT_TRUE(second.SetComponentClipCharacter(u"Gizmos", u"Request"));
  // "late" appears once although two clip scripts ran, while each script recorded the _request
  // text the listener set, so the global stayed for the second one.
  EXPECT_THAT(calls, ElementsAre("early", "late"));
  EXPECT_EQ(GlobalText(movie_.GetLuaState(), "events"), "request the request;request the request;");
}

TEST_F(MovieLoadTest, ADisconnectedListenerHearsNothing) {
  int announced = 0;
  const auto id = movie_.OnScriptState().Connect([&](lua_State*) { ++announced; });
  // Disconnect takes the id that Connect returned.
  movie_.OnScriptState().Disconnect(id);
  ASSERT_TRUE(movie_.Load(BuildHomeMovie(), u"en-us", false));
  EXPECT_EQ(announced, 0);
}

TEST_F(MovieLoadTest, AFailingMainScriptIsTracedAndTheMovieLoads) {
  const auto path = BuildMovie("failing",
                               {{"manifest.json", R"({"name": "F", "main": "main.lua", "locales": {"en-us": {}}})"},
                                {"main.lua", "before = true\nerror('main failed')\nafter = true"}});
  ASSERT_TRUE(movie_.Load(path, u"en-us", false));
  EXPECT_EQ(GlobalText(movie_.GetLuaState(), "before"), "true");
  EXPECT_EQ(GlobalText(movie_.GetLuaState(), "after"), "nil");
  // The single trace carries the chunk name and line with the message, followed by a traceback
  // that reaches the main chunk.
  ASSERT_EQ(traces_.Texts().size(), 1u);
  EXPECT_THAT(traces_.Texts()[0], HasSubstr("main.lua:2: main failed"));
  EXPECT_THAT(traces_.Texts()[0], HasSubstr("stack traceback:"));
  EXPECT_THAT(traces_.Texts()[0], HasSubstr("main chunk"));
}

TEST_F(MovieLoadTest, ScriptsFindTheStandardLibrariesAndTheEngineTable) {
  // string.format and os.time show the string and os libraries, package.preload the package
  // library, and nuvex.RequestFrames the engine table.
  const auto path = BuildMovie("libs",
                               {{"manifest.json", R"({"name": "L", "main": "main.lua", "locales": {"en-us": {}}})"},
                                {"main.lua",
                                 "kinds = type(string.format) .. type(os.time) .. "
                                 "type(package.preload) .. type(nuvex.RequestFrames)"}});
  ASSERT_TRUE(movie_.Load(path, u"en-us", false));
  EXPECT_EQ(GlobalText(movie_.GetLuaState(), "kinds"), "functionfunctiontablefunction");
}

// The movie file is the engine's own: its scripts may come precompiled, while
// what those scripts load themselves is text only.
TEST_F(MovieLoadTest, APrecompiledMainScriptRunsButLoadsTextOnly) {
  // main.lua holds binary bytes from PrecompiledChunk, which Load runs; inside them, loadstring of
  // a string.dump result is refused, while loadstring of text returns a function that yields
  // "text".
  const auto path =
      BuildMovie("precompiled",
                 {{"manifest.json", R"({"name": "P", "main": "main.lua", "locales": {"en-us": {}}})"},
                  {"main.lua",
                   PrecompiledChunk("ran = 'main'\n"
                                    "local _, refused = loadstring(string.dump(function() end))\n"
                                    "loaded = tostring(refused) .. '|' .. loadstring('return \"text\"')()")}});
  ASSERT_TRUE(movie_.Load(path, u"en-us", false));
  EXPECT_EQ(GlobalText(movie_.GetLuaState(), "ran"), "main");
  // tostring(refused) is the refusal message, followed by '|' and the result of the text chunk.
  EXPECT_EQ(GlobalText(movie_.GetLuaState(), "loaded"), "attempt to load a precompiled chunk|text");
  EXPECT_TRUE(traces_.Texts().empty());
}

}  // namespace
