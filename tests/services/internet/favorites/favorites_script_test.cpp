// "favorites_svc" as the search page's script uses it.
#include "services/internet/favorites/swig/favorites_script_module.h"

#include <gtest/gtest.h>

#include "tests/support/device_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace velora::testing {
namespace {

// The hotlist holds two entries. The first has an é in UTF-8 and a CREATED line, and the second
// has neither.
constexpr char kTwo[] =
    "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n"
    "#URL\n\tID=4\n\tNAME=Caf\xC3\xA9\n\tCREATED=1\n\tURL=http://one.invalid/\n\n"
    "#URL\n\tID=5\n\tNAME=Two\n\tURL=http://two.invalid/\n";

class FavoritesScriptTest : public DeviceTest {
 protected:
  void SetUp() override {
    // The module is registered, and whatever the opener left on the Lua stack is dropped so each
    // test starts from an empty stack.
    luaopen_favorites_svc(script_.L);
    lua_settop(script_.L, 0);
  }
  // The Lua state is closed before the device fixture tears down.
  void TearDown() override { script_.Close(); }

  LuaScript script_;
};

// Before any Load the loader reports stale data, and after a Load it does not. The test expects
// Created to read 0 even though the file says CREATED=1. Position 2 gives nil. Load(false, 0)
// gives one item and Load(true) gives two, and a call with three arguments matches no overload.
TEST_F(FavoritesScriptTest, TheLoaderHandsOutTheFavourites) {
  WriteHostFileBytes(u"\\Application Data\\Browser\\bookmarks.adr", kTwo);
  script_.Run(R"(loader = OperaFavoriteLoader("\\Application Data\\Browser\\bookmarks.adr"))");
  EXPECT_EQ(script_.Eval("loader:IsDataStaleSinceLoad()"), "true");
  script_.Run("list = loader:Load()");
  EXPECT_EQ(script_.Eval("loader:IsDataStaleSinceLoad()"), "false");
  EXPECT_EQ(script_.Eval("list:GetCount()"), "2");
  EXPECT_EQ(script_.Eval("list:GetItem(0).Name"), "Caf\xC3\xA9");
  EXPECT_EQ(script_.Eval("list:GetItem(1).Id"), "5");
  EXPECT_EQ(script_.Eval("list:GetItem(1).Url"), "http://two.invalid/");
  EXPECT_EQ(script_.Eval("list:GetItem(0).Created"), "0");
  EXPECT_EQ(script_.Eval("list:GetItem(2)"), "nil");
  EXPECT_EQ(script_.Eval("loader:Load(false, 0):GetCount()"), "1");
  EXPECT_EQ(script_.Eval("loader:Load(true):GetCount()"), "2");
  EXPECT_EQ(script_.Failure("loader:Load(false, 1, 2)"),
            "No matching function for overloaded 'WebFavoriteLoader_Load'");
}

// The favourite comes from a list that the script never stores. After two collections its fields
// can still be read and changed, so the favourite keeps the list it came from alive.
TEST_F(FavoritesScriptTest, AFavouriteKeepsItsListAlive) {
  WriteHostFileBytes(u"\\Application Data\\Browser\\bookmarks.adr", kTwo);
  script_.Run(R"(f = OperaFavoriteLoader("\\Application Data\\Browser\\bookmarks.adr"):Load():GetItem(1))");
  script_.Run("collectgarbage(); collectgarbage()");
  EXPECT_EQ(script_.Eval("f.Name"), "Two");
  script_.Run("f.Name = 'Renamed'");
  EXPECT_EQ(script_.Eval("f.Name"), "Renamed");
}

// For a missing file the loader is not stale, and Load returns nil instead of failing.
TEST_F(FavoritesScriptTest, MissingFileLoadsNil) {
  script_.Run(R"(loader = OperaFavoriteLoader("\\nowhere.adr"))");
  EXPECT_EQ(script_.Eval("loader:IsDataStaleSinceLoad()"), "false");
  EXPECT_EQ(script_.Eval("loader:Load()"), "nil");
}

// A script can make its own collection and add a loaded favourite to it. swig_type shows the C++
// type behind it, and LibraryGeneratorWebFavorite is exposed as a function.
TEST_F(FavoritesScriptTest, ScriptsMakeTheirOwnLists) {
  WriteHostFileBytes(u"\\Application Data\\Browser\\bookmarks.adr", kTwo);
  script_.Run(R"(own = SimpleCollectionWebFavorite()
own:AddItem(OperaFavoriteLoader("\\Application Data\\Browser\\bookmarks.adr"):Load():GetItem(0)))");
  EXPECT_EQ(script_.Eval("own:GetCount()"), "1");
  EXPECT_EQ(script_.Eval("own:GetItem(0).Id"), "4");
  EXPECT_EQ(script_.Eval("swig_type(own)"),
            "Velora::SimpleCollection<Velora::Services::WebFavorites::WebFavorite > *");
  EXPECT_EQ(script_.Eval("type(LibraryGeneratorWebFavorite)"), "function");
}

}  // namespace
}  // namespace velora::testing
