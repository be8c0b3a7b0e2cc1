// "pellam_svc" as the edition's scripts use it.
#include "operators/pellam/swig/pellam_script_module.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/operators/pellam/companion_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

// Registry key, read here under HKEY_CURRENT_USER, where the status object's settings land;
// StoredSetting reads it to check what a script call actually wrote.
constexpr char16_t kSettings[] = u"Software\\Zeq\\Velora\\Pellam";
// The binding's error text for any argument list that matches no overload of Pellam_NavigateTo;
// every bad call in the navigate test expects exactly this text.
constexpr char kOverloadError[] = "No matching function for overloaded 'Pellam_NavigateTo'";

class PellamScriptTest : public velora::testing::PellamCompanionTest {
 protected:
  void SetUp() override {
    PellamCompanionTest::SetUp();
    // Registers the module's globals in the fresh state; lua_settop then drops whatever the open
    // call left on the stack, so each test begins with an empty stack.
    luaopen_pellam_svc(script_.L);
    lua_settop(script_.L, 0);
  }
  void TearDown() override {
    // The script is closed first, so objects it still holds are collected while the companion
    // fixture is still set up.
    script_.Close();
    PellamCompanionTest::TearDown();
  }

  // Starts at 0xDEAD so an unwritten value can be told apart; the tests below expect 0xDEAD for
  // settings a script failed to write.
  static DWORD StoredSetting(const char16_t* name) {
    DWORD value = 0xDEAD;
    RegistryGetDWORD(HKEY_CURRENT_USER, kSettings, name, &value);
    return value;
  }

  velora::testing::LuaScript script_;
};

TEST_F(PellamScriptTest, TheConstantsHaveTheirValues) {
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"ClockTypes_Analog", "0"},
      {"ClockTypes_Digital", "1"},
      {"ClockTypes_None", "2"},
      {"PellamLocation_CallPlan", "0"},
      {"PellamLocation_DeviceStatus", "1"},
      {"PellamLocation_HomeTab", "2"},
      {"PellamLocation_MyDocuments", "3"},
  };
  // Eval returns the result as text, so each constant's number is compared as a string; the name
  // is streamed so a failure says which constant it was.
  for (const auto& [name, value] : cases) EXPECT_EQ(script_.Eval(name), value) << name;
}

TEST_F(PellamScriptTest, TheConstructorsAndFunctionsAreGlobalsUnderTheirScriptNames) {
  const char* const functions[] = {
      "PellamStatus",
      "PellamDownloadsWrapper",
      "SimpleCollectionPellamCategory",
      "LibraryGeneratorPellamCategory",
      "Pellam_NavigateTo",
      "PellamPhotos_GetStatus",
  };
  // Each name must be of type "function": classes are exposed as callable constructors alongside
  // the plain functions.
  for (const char* name : functions) EXPECT_EQ(script_.Eval(std::string("type(") + name + ")"), "function") << name;
  EXPECT_EQ(script_.Eval("swig_type(SimpleCollectionPellamCategory())"),
            "Velora::SimpleCollection<Velora::Operators::Pellam::PellamCategory > *");
}

TEST_F(PellamScriptTest, TheSettingsAreTheStatusObjectsOwnValuesWhichScriptsMayNotReplace) {
  script_.Run("status = PellamStatus()");
  EXPECT_EQ(script_.Eval("status.ClockType:GetValue() == ClockTypes_Analog"), "true");
  EXPECT_EQ(script_.Eval("swig_type(status.ClockType)"),
            "Velora::Services::RegistryValue<unsigned int,Velora::Operators::Pellam::ClockTypes::Value > *");
  // The same member read twice compares equal, so each access reaches the same underlying value.
  EXPECT_EQ(script_.Eval("swig_equals(status.RunPush, status.RunPush)"), "true");
  // Assigning to the member fails and, as the next check shows, writes nothing; only SetValue
  // changes the stored setting.
  EXPECT_EQ(script_.Failure("status.RunPush = 1"), "This variable is immutable");
  EXPECT_EQ(StoredSetting(u"RunPush"), 0xDEADu);
  script_.Run("status.RunPush:SetValue(1)");
  EXPECT_EQ(StoredSetting(u"RunPush"), 1u);
  script_.Run("status.AnalogXPosition:SetValue(-10)");
  // -10 is stored as its 32-bit two's complement, 0xFFFFFFF6, and reads back as -10.
  EXPECT_EQ(StoredSetting(u"AnalogXPosition"), 0xFFFFFFF6u);
  EXPECT_EQ(script_.Eval("status.AnalogXPosition:GetValue()"), "-10");
  script_.Run("status.ClockType:SetValue(ClockTypes_None)");
  // ClockType's SetValue stores nothing, so StoredSetting still returns 0xDEAD.
  EXPECT_EQ(StoredSetting(u"ClockType"), 0xDEADu);
  // A setting does not keep its status object alive: it is the object's own.
  script_.Run("push = status.PushOffer; status = nil; collectgarbage(); collectgarbage()");
  // push still reports its type after status is gone and two collections have run.
  EXPECT_EQ(script_.Eval("swig_type(push)"), "Velora::Services::RegistryValue<unsigned int > *");
}

TEST_F(PellamScriptTest, NavigateToTakesANumberAloneOrANumberAndAStringObject) {
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"Pellam_NavigateTo()", kOverloadError},
      {"Pellam_NavigateTo({})", kOverloadError},
      {"Pellam_NavigateTo('3')", kOverloadError},
      {"Pellam_NavigateTo(1, 'DEVSTAT')", kOverloadError},
      {"Pellam_NavigateTo(1, 2)", kOverloadError},
      {"Pellam_NavigateTo(1, nil)", kOverloadError},
      {"Pellam_NavigateTo(1, 2, 3)", kOverloadError},
  };
  // A string literal, a second plain number, nil, a table, no argument or a third argument all
  // miss both overloads, and the journal check right after confirms that none of them launched
  // anything.
  for (const auto& [call, error] : cases) EXPECT_EQ(script_.Failure(call), error) << call;
  EXPECT_TRUE(Journal("launch").empty());
  script_.Run("Pellam_NavigateTo(PellamLocation_MyDocuments)");
  // 1 + 0.75 gives 1.75, which is accepted as a number and launches the DeviceStatus target, the
  // same as location 1.
  script_.Run("Pellam_NavigateTo(PellamLocation_DeviceStatus + 0.75)");
  EXPECT_EQ(Journal("launch"),
            (std::vector<std::string>{"launch fexplore.exe \\My Documents",
                                      "launch \\Application Data\\KOB_APP\\KOB_OPT.exe DEVSTAT"}));
}

TEST_F(PellamScriptTest, ThePhotoStatusOfAMissingLibraryIsMinusOne) {
  // The C++ escapes become Lua escapes, so the script passes the path \My Documents\a.jpg; no
  // photos companion is added in this test, and the result is -1.
  EXPECT_EQ(script_.Eval("PellamPhotos_GetStatus('\\\\My Documents\\\\a.jpg')"), "-1");
}

TEST_F(PellamScriptTest, ACategoryHeldByAScriptOutlivesItsCollection) {
  AddCompanion("downloads");
  // Two ';'-separated categories, each written as name, a .png file and an id, so index 1 is Music
  // with id 2; Thumbnails.2 gives category 2 the title Tune and the new flag 1.
  SetText(kDownloads, u"Categories", u"Games|g.png|1;Music|m.png|2");
  SetText(kDownloads, u"Thumbnails.2", u"t.png|Tune|(c)|1");
  script_.Run(
      "downloads = PellamDownloadsWrapper()\n"
      "categories = downloads:GetCategories()\n"
      "held = categories:GetItem(1)\n"
      "fetched = downloads:GetNextThumbnail(categories:GetItem(1))\n"
      "count = categories:GetCount()\n"
      "beyond = categories:GetItem(2)\n"
      "categories = nil\n"
      "collectgarbage(); collectgarbage()");
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"count", "2"},
      {"beyond", "nil"},
      {"fetched", "true"},
      {"held:GetCategoryName()", "Music"},
      {"held:GetCategoryId()", "2"},
      {"held:GetThumbnailTitle()", "Tune"},
      {"held:GetThubmnailIsNew()", "true"},
      {"downloads:GetCategoryCount()", "2"},
      {"downloads:GetCategories():GetItem(0):GetThumbnailTitle()", ""},
  };
  // held shows the thumbnail fetched through a separate GetItem(1) call, so both calls reach the
  // same category; index 2 lies past the two categories and gives nil, and a fresh GetCategories
  // list has no thumbnail for Games.
  for (const auto& [expression, value] : cases) EXPECT_EQ(script_.Eval(expression), value) << expression;
}

TEST_F(PellamScriptTest, AScriptsOwnCollectionTakesCopiesOfCategories) {
  AddCompanion("downloads");
  SetText(kDownloads, u"Categories", u"Games|g.png|1");
  SetNumber(kDownloads, u"ThumbnailAnswer", 1);
  SetText(kDownloads, u"Thumbnails.1", u"a.png|A|(c)|0");
  script_.Run(
      "downloads = PellamDownloadsWrapper()\n"
      "own = SimpleCollectionPellamCategory()\n"
      "own:AddItem(downloads:GetCategories():GetItem(0))\n"
      "copy = own:GetItem(0)\n"
      "original = downloads:GetCategories():GetItem(0)\n"
      "downloads:GetNextThumbnail(original)");
  // AddItem stores a copy: the thumbnail later fetched into original leaves copy's title empty.
  EXPECT_EQ(script_.Eval("own:GetCount()"), "1");
  EXPECT_EQ(script_.Eval("original:GetThumbnailTitle()"), "A");
  EXPECT_EQ(script_.Eval("copy:GetThumbnailTitle()"), "");
  // Argument 1 is the wrapper itself, so a plain number given as the category fails on argument 2,
  // and a collection passed as self fails on argument 1.
  EXPECT_EQ(script_.Failure("downloads:LaunchCategory(5)"), "Invalid argument 2");
  EXPECT_EQ(script_.Failure("downloads.GetCategoryCount(own)"), "Invalid argument 1");
}

TEST_F(PellamScriptTest, ALibraryThatNeverEndsItsListLeavesTheScriptAThousandCategories) {
  AddCompanion("downloads");
  SetText(kDownloads, u"Categories", u"A|a|1");
  SetNumber(kDownloads, u"Endless", 1);
  // With the fake's Endless setting the library keeps yielding categories, and the wrapper stops
  // the list at 1000.
  EXPECT_EQ(script_.Eval("PellamDownloadsWrapper():GetCategories():GetCount()"), "1000");
}

}  // namespace
