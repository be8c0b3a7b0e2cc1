// The list generator over dialog items as the main movie's scripts use it
// through the core module.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/application/page_movie.h"

namespace {

using ::testing::HasSubstr;

class ListBindingsTest : public velora::testing::PagesTest {
 protected:
  void SetUp() override {
    StartOnHomeWithDialogs();
    RunLua(
        "local dialogs = _application.DialogManager\n"
        "menu = dialogs:GetDialogTree(dialogs:GetDialog(URL('Velora://menu.dialog')):GetDialog())\n"
        "generator = LibraryGeneratorDialogItem(menu:GetChildren(), nil, '', -1)\n");
  }
};

TEST_F(ListBindingsTest, ScriptsReadTheElementsAndTheBoundCollection) {
  EXPECT_EQ(Eval("generator:GetData(1).Name"), "b");
  EXPECT_EQ(Eval("generator:GetData(0.9).Name"), "a") << "indexes cross as 16.16 numbers, floored";
  EXPECT_EQ(Eval("generator.Collection:GetCount()"), "2");
  RunLua("generator.Collection = nil");
  EXPECT_EQ(Eval("generator:GetCollectionSwig()"), "nil");
  RunLua("generator:SetCollectionSwig(menu:GetChildren())");
  EXPECT_EQ(Eval("generator:GetData(0).Name"), "a");
}

// Past the end, the script that asked gets the generator's text as a Lua
// error and the shell runs on; a wrong argument stays the script's mistake.
TEST_F(ListBindingsTest, AMissingElementIsALuaErrorInTheCallingScript) {
  EXPECT_THAT(Failure(Movie().GetLuaState(), "return generator:GetData(2)"), HasSubstr("Unknown exception"));
  RunLua("generator.Collection = nil");
  EXPECT_THAT(Failure(Movie().GetLuaState(), "return generator:GetData(0)"), HasSubstr("Unknown exception"));
  EXPECT_THAT(Failure(Movie().GetLuaState(), "return generator:GetDataForItem(nil)"), HasSubstr("Invalid argument 2"));
  EXPECT_EQ(Eval("1 + 1"), "2");
}

}  // namespace
