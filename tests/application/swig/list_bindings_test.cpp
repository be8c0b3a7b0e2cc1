// The list generator over dialog items as the main movie's scripts use it
// through the core module.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "application/pages/request.h"
#include "platform/nuvex/component.h"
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

// A list in the home page's clip takes a generator over XML nodes as well as
// one over dialog items, makes a row of its character per node and lets go
// of the generator for nil; once the clip went, the list is refused.
TEST_F(ListBindingsTest, AListTakesALibraryGeneratorOfAnyElementType) {
  const nuvex::ComponentClip* clip = Nav().GetCurrentRequest()->GetComponent()->GetComponentClip();
  ASSERT_NE(clip, nullptr);
  lua_State* L = clip->GetLuaState();
  clip->PushTable();
  lua_setglobal(L, "homeClip");
  const std::string made = "Home made";
  const auto madeCount = [&] {
    const std::string seen = Failure(L, "error(seen, 0)");
    size_t count = 0;
    for (size_t at = seen.find(made); at != std::string::npos; at = seen.find(made, at + 1)) ++count;
    return count;
  };
  const size_t before = madeCount();
  EXPECT_EQ(Failure(L,
                    "list = nuvex.NewList(homeClip, 3)\n"
                    "nodes = SimpleCollectionXmlNode()\n"
                    "for i = 1, 2 do nodes:AddItem(XmlDocument_Create(URL('\\\\absent.xml'))) end\n"
                    "generator = LibraryGeneratorXmlNode(nodes, list:GetMovie(), 'Pages', 0)\n"
                    "list:SetGenerator(generator)\n"
                    "list:SetSelectedIndex(1)\n"
                    "error(tostring(list:GetSelectedIndex()), 0)"),
            "1");
  Frames(2);
  EXPECT_EQ(madeCount() - before, 2u) << "one row of the character per node";
  EXPECT_EQ(Failure(L, "list:SetGenerator(nil) error(tostring(list:GetSelectedIndex()), 0)"), "-1");
  EXPECT_THAT(Failure(L, "list:SetGenerator(nodes)"), HasSubstr("Invalid argument 2"));

  // The list goes with the home page's clip; the script's global stays.
  const Velora::Request* home = Nav().GetCurrentRequest();
  ASSERT_TRUE(Nav().Navigate(zentrix::URL(u"Velora://Calls.page")));
  for (int frame = 0; frame < 200 && Velora::Request::IsLive(home); ++frame) Frames(1);
  ASSERT_FALSE(Velora::Request::IsLive(home));
  for (const char* use :
       {"list:GetRows()", "list:SetSelectedIndex(0)", "list:SetGenerator(generator)", "list:GetMovie()"}) {
    EXPECT_THAT(Failure(L, use), HasSubstr("The list has been destroyed")) << use;
  }
}

}  // namespace
