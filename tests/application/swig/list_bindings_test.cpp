// The list generator over dialog items as the main movie's scripts use it
// through the core module.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/intrusive_ptr.hpp>

#include "application/pages/request.h"
#include "foundation/lists/sequential_library_generator.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/scene_dump.h"
#include "swig/runtime/binding_types.h"
#include "swig/runtime/swig_runtime.h"
#include "tests/support/application/page_movie.h"
#include "tests/support/foundation/numbers_collection.h"
#include "tests/support/nuvex/list_rows.h"

namespace {

using ::testing::HasSubstr;

// Notes the library the list initializes it with.
class RecordingGenerator : public nuvex::SequentialLibraryGenerator<int> {
 public:
  using SequentialLibraryGenerator::SequentialLibraryGenerator;
  void Initialize(nuvex::IListHost* host, nuvex::GLESStage* stage, nuvex::Library* library) override {
    library_ = library;
    SequentialLibraryGenerator::Initialize(host, stage, library);
  }
  nuvex::Library* library_ = nullptr;
};

class ListBindingsTest : public velora::testing::PagesTest {
 protected:
  // The home page's clip as the global "homeClip" of its own state.
  lua_State* HomeClipState() {
    const nuvex::ComponentClip* clip = Nav().GetCurrentRequest()->GetComponent()->GetComponentClip();
    if (clip == nullptr) return nullptr;
    lua_State* L = clip->GetLuaState();
    clip->PushTable();
    lua_setglobal(L, "homeClip");
    return L;
  }
  // Runs code in that state; any error fails the test.
  static void RunIn(lua_State* L, const std::string& code) { EXPECT_EQ(Failure(L, code), "<no error>") << code; }
  // The rows of the main movie's lists as the scene dump shows them.
  std::string Rows() { return velora::testing::ListRows(nuvex::DumpScene(Movie())); }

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

// Past the end, the script that asked gets the generator's text, which says
// the position and the count, as a Lua error and the shell runs on; a wrong
// argument stays the script's mistake.
TEST_F(ListBindingsTest, AMissingElementIsALuaErrorInTheCallingScript) {
  EXPECT_THAT(Failure(Movie().GetLuaState(), "return generator:GetData(2)"),
              HasSubstr("no element at index 2 of a list of 2"));
  EXPECT_THAT(Failure(Movie().GetLuaState(), "return generator:GetData(-1)"),
              HasSubstr("no element at index -1 of a list of 2"));
  RunLua("generator.Collection = nil");
  EXPECT_THAT(Failure(Movie().GetLuaState(), "return generator:GetData(0)"), HasSubstr("no collection is bound"));
  EXPECT_THAT(Failure(Movie().GetLuaState(), "return generator:GetDataForItem(nil)"), HasSubstr("Invalid argument 2"));
  EXPECT_EQ(Eval("1 + 1"), "2");
}

// A list in the home page's clip takes a generator over XML nodes as well as
// one over dialog items, makes a row of its character per node and lets go
// of the generator for nil; once the clip went, the list is refused.
TEST_F(ListBindingsTest, AListTakesALibraryGeneratorOfAnyElementType) {
  lua_State* L = HomeClipState();
  ASSERT_NE(L, nullptr);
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

// A script gives a list a sequential generator (here one over five numbers,
// handed to the script as the messaging module hands its own): the list
// initializes it with the library of the page that made the list, realizes
// rows from its first row on, scrolls it, and lets it go for nil or for a
// library generator; anything else is the script's mistake.
TEST_F(ListBindingsTest, AListTakesASequentialGenerator) {
  lua_State* L = HomeClipState();
  ASSERT_NE(L, nullptr);
  boost::intrusive_ptr<velora::testing::Numbers> numbers(new velora::testing::Numbers(velora::testing::Sequence(5)));
  RecordingGenerator generator(numbers.get(), nullptr, u"", -1);
  SWIG_Lua_NewPointerObj(
      L, static_cast<nuvex::ISequentialGenerator*>(&generator), velora::swig::TypeOf<nuvex::ISequentialGenerator>(), 0);
  lua_setglobal(L, "sequential");

  RunIn(L, "list = nuvex.NewList(homeClip, 3) list:SetSequentialGenerator(sequential)");
  EXPECT_TRUE(generator.IsInitialized());
  EXPECT_EQ(Rows(), "item 0;item 1;item 2;");
  ASSERT_NE(generator.library_, nullptr);
  EXPECT_EQ(generator.library_, Movie().GetLibraryManager().GetLibrary(u"Pages")) << "the library of the home page";
  RunIn(L, "list:SetFirst(2)");
  EXPECT_EQ(Rows(), "item 2;item 3;item 4;");

  RunIn(L, "list:SetSequentialGenerator(nil)");
  EXPECT_FALSE(generator.IsInitialized());
  EXPECT_EQ(Rows(), "");

  RunIn(L, "list:SetSequentialGenerator(sequential)");
  RunIn(L,
        "nodes = SimpleCollectionXmlNode()\n"
        "nodes:AddItem(XmlDocument_Create(URL('\\\\absent.xml')))\n"
        "library = LibraryGeneratorXmlNode(nodes, list:GetMovie(), 'Pages', 0)\n"
        "list:SetFirst(0)\n"
        "list:SetGenerator(library)");
  EXPECT_FALSE(generator.IsInitialized()) << "a library generator takes the list over";
  EXPECT_EQ(Rows(), "item 0;");
  RunIn(L, "list:SetGenerator(nil)");

  for (const char* wrong : {"list:SetSequentialGenerator(nodes)", "list:SetSequentialGenerator(library)"}) {
    EXPECT_THAT(Failure(L, wrong), HasSubstr("Invalid argument 2")) << wrong;
  }
}

}  // namespace
