// "KVL_svc" as the edition's widget page uses it.
#include "operators/widgets/swig/kvl_script_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/nuvex/gles_text.h"
#include "swig/runtime/binding_types.h"
#include "tests/operators/widgets/widget_service_thread.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/support/foundation/lua_state_fixture.h"

namespace {

using velora::testing::WidgetServiceThread;

// Registry key under HKEY_LOCAL_MACHINE through which the shared-values test sets and reads the
// Shutdown and NotifyWidgets values that the manager exposes.
constexpr char16_t kSettings[] = u"Software\\Zeq\\Velora\\Widgets";
// Text of the script error raised for any OpenWidget call whose arguments fit neither the
// one-number form nor the two-number form.
constexpr char kOverloadError[] = "No matching function for overloaded 'KvLManager_OpenWidget'";

class KvlScriptTest : public velora::testing::MachineStatusTest {
 protected:
  void SetUp() override {
    MachineStatusTest::SetUp();
    // Loading the module leaves its table on the Lua stack, so emptying the stack gives every test
    // the same starting point.
    luaopen_KVL_svc(script_.L);
    lua_settop(script_.L, 0);
  }
  void TearDown() override {
    // Closed before the base's teardown, the reverse of SetUp's order, so the state's objects go
    // before what the base set up.
    script_.Close();
    MachineStatusTest::TearDown();
  }

  // Keeps the journal lines that begin with "widget 1126 " (rfind at position 0 is a prefix test).
  // A journal that cannot be read counts as no lines.
  static std::vector<std::string> OpenMessages() {
    std::vector<std::string> lines;
    for (const std::string& line : ce::ReadJournalLines().value_or(std::vector<std::string>{})) {
      if (line.rfind("widget 1126 ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  velora::testing::LuaScript script_;
};

TEST_F(KvlScriptTest, TheConstantsHaveTheirValues) {
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"TWidget_STATUS_OK", "0"},
      {"TWidget_STATUS_SHUTDOWN", "1"},
      {"TWidget_STATUS_EXCEPTION", "2"},
      {"TWidget_WIDGE_MODE_GALLERY", "0"},
      {"TWidget_WIDGE_MODE_MANAGER", "1"},
      {"TWidget_WIDGE_MODE_SETTINGS", "2"},
      {"TWidget_WIDGE_MODE_OPEN", "3"},
  };
  // Each value is compared as the text Eval gives back, and the name is streamed so that a failure
  // says which constant differed.
  for (const auto& [name, value] : cases) EXPECT_EQ(script_.Eval(name), value) << name;
}

TEST_F(KvlScriptTest, OpenWidgetTakesOneOrTwoNumbersAndTheOneFormOpensTheFirstWidget) {
  WidgetServiceThread service;
  // The service lists 12 and then 13, so index 0 is widget 12 and index 1 is widget 13.
  WidgetServiceThread::List({12, 13});
  script_.Run("manager = KvLManager(); widgets = manager:GetAllWidgets()");
  const char* const wrong[] = {
      "manager:OpenWidget()",
      "manager:OpenWidget(1, 2, 3)",
      "manager:OpenWidget({})",
      "manager:OpenWidget(1, {})",
  };
  // A call with no arguments, with three, with a table, or with a number and a table fails the
  // overload check with the same message.
  for (const char* call : wrong) EXPECT_EQ(script_.Failure(call), kOverloadError) << call;
  EXPECT_EQ(script_.Eval("manager:OpenWidget(TWidget_WIDGE_MODE_OPEN)"), "true");
  // 1.75 reaches widget 13, so the fraction is dropped to index 1. Index 2 is past the two widgets
  // and gives false.
  EXPECT_EQ(script_.Eval("manager:OpenWidget(TWidget_WIDGE_MODE_OPEN, 1.75)"), "true");
  EXPECT_EQ(script_.Eval("manager:OpenWidget(TWidget_WIDGE_MODE_OPEN, 2)"), "false");
  // Only the two opens that succeeded are journaled, each as mode 3 (the OPEN constant) followed
  // by the widget's identifier.
  EXPECT_EQ(OpenMessages(), (std::vector<std::string>{"widget 1126 3 12", "widget 1126 3 13"}));
}

TEST_F(KvlScriptTest, TheSharedValuesAreTheManagersOwnAndWriteThroughTheirValue) {
  script_.Run("manager = KvLManager()");
  // The field itself cannot be replaced; only its Value is written.
  EXPECT_EQ(script_.Failure("manager._Shutdown = 1"), "This variable is immutable");
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSettings, u"Shutdown", 2), S_OK);
  EXPECT_EQ(script_.Eval("manager._Shutdown.Value"), "2");
  // The service alone sets its status: a script's write stores nothing.
  script_.Run("manager._Shutdown.Value = 0");
  // The test never writes 99, so reading back 2 shows that the script's write of 0 stored nothing.
  DWORD status = 99;
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSettings, u"Shutdown", &status), S_OK);
  EXPECT_EQ(status, 2u);
  // Unlike _Shutdown, a write to NotifyWidgets reaches the registry, so 7 becomes 0.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSettings, u"NotifyWidgets", 7), S_OK);
  script_.Run("manager._NotifyWidgets.Value = 0");
  DWORD stored = 99;
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSettings, u"NotifyWidgets", &stored), S_OK);
  EXPECT_EQ(stored, 0u);
  // A read of Value after SetValue returns the same text.
  script_.Run("manager._KvlPageUrl:SetValue('http://portal.example/page')");
  EXPECT_EQ(script_.Eval("manager._KvlPageUrl.Value"), "http://portal.example/page");
}

TEST_F(KvlScriptTest, AnIndexBeyondTheListIsAScriptErrorAndAHeldWidgetOutlivesItsManager) {
  WidgetServiceThread service;
  // The list has one widget, so index 0 is the only valid one.
  WidgetServiceThread::List({21});
  script_.Run(
      "manager = KvLManager(); widgets = manager:GetAllWidgets()\n"
      "held = widgets:GetItem(0); icon = held:GetIcon()");
  // Any error passes this check. Only success, which Failure reports as "<no error>", fails it.
  EXPECT_NE(script_.Failure("widgets:GetItem(1)"), "<no error>");
  WidgetServiceThread::List({22, 23});
  // The second GetAllWidgets sees the new list. Two full collections then run, so the dropped
  // manager is finalized and collected before the checks.
  script_.Run("again = manager:GetAllWidgets(); manager = nil; collectgarbage(); collectgarbage()");
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"held:GetWidgetID()", "21"},
      {"swig_type(icon)", "nuvex::Image *"},
      {"widgets:GetCount()", "0"},
      {"again:GetCount()", "0"},
  };
  // After the manager is gone, held still answers 21 and icon keeps its type. Both lists the
  // manager gave report zero items, including again, whose call came after two widgets were
  // listed.
  for (const auto& [expression, value] : cases) EXPECT_EQ(script_.Eval(expression), value) << expression;
}

TEST_F(KvlScriptTest, MeasuringGivesNothingForAnEmptyStringAndWrapsALongOneWithinTheElement) {
  nuvex::GLESText text;
  nuvex::TextFont font;
  font.size = 16;
  text.SetFont(font);
  text.SetLayoutWidth(100);
  // Ownership flag 0 leaves the element owned by this test, so Lua never frees the stack object.
  SWIG_Lua_NewPointerObj(script_.L, &text, velora::swig::TypeOf<nuvex::GLESText>(), 0);
  lua_setglobal(script_.L, "text");
  // line is the height of one line of 'x', the unit in which the wrapped height of the long text
  // is checked.
  script_.Run(
      "line = KVLHelper_GetStringHeight(text, 'x')\n"
      "long = 'a text that is far too long for one line of the element'");
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"KVLHelper_GetStringWidth(text, '')", "0"},
      {"KVLHelper_GetStringHeight(text, '')", "0"},
      {"KVLHelper_GetStringWidth(nil, long)", "0"},
      {"line > 0", "true"},
      {"KVLHelper_GetStringWidth(text, long) <= 100", "true"},
      {"KVLHelper_GetStringHeight(text, long) >= 3 * line", "true"},
  };
  // Empty text and a nil element measure 0. The long text stays within the layout width of 100 and
  // wraps to at least three lines.
  for (const auto& [expression, value] : cases) EXPECT_EQ(script_.Eval(expression), value) << expression;
}

// Elements go with the clip that made them while a script may keep them.
TEST_F(KvlScriptTest, AnElementThatWentIsRefused) {
  auto gone = std::make_unique<nuvex::GLESText>();
  SWIG_Lua_NewPointerObj(script_.L, gone.get(), velora::swig::TypeOf<nuvex::GLESText>(), 0);
  lua_setglobal(script_.L, "gone");
  // Frees the element while the script still holds its pointer. Each helper must then raise an
  // error containing the destroyed-element text instead of measuring.
  gone.reset();
  for (const char* call : {"KVLHelper_GetStringWidth(gone, 'x')", "KVLHelper_GetStringHeight(gone, 'x')"}) {
    EXPECT_NE(script_.Failure(call).find("The text element has been destroyed"), std::string::npos) << call;
  }
}

}  // namespace
