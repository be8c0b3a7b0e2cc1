// A page's external script runs in its component's Lua state once the
// component's scripts are ready.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "application/pages/navigation.h"
#include "platform/ce/text.h"
#include "platform/nuvex/debug.h"
#include "tests/support/application/shell_fixture.h"

namespace {

class ExternalScriptTest : public velora::testing::ShellTest {
 protected:
  void StartWithScript(const std::string& script) {
    std::filesystem::create_directories(device_.path() / "fs" / "Program Files" / "Velora");
    std::ofstream(device_.path() / "fs" / "Program Files" / "Velora" / "extra.lua") << script;
    Start(R"(<Navigation><PageGroup Name="Top">
               <Page Name="probe.page" Order="1" Default="true" PackageName="Probe" ExternalScriptPath="extra.lua">
                 <ComponentReference Name="page" NuvexPath="shell.nuvex" Component="Probe"/>
               </Page>
             </PageGroup></Navigation>)");
    ASSERT_TRUE(App().GetNavigation()->Navigate(zentrix::URL(u"Velora://probe.page")));
    for (int frame = 0; frame < 5; ++frame) App().Tick(true);
  }

  // A global of the page's own movie, where the component's clip runs.
  std::string PageGlobal(const char* name) {
    nuvex::Component* component = App().GetNavigation()->GetCurrentRequest()->GetComponent();
    lua_State* L = component->GetComponentClip()->GetLuaState();
    lua_getglobal(L, "tostring");
    lua_getglobal(L, name);
    lua_call(L, 1, 1);
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
  }
};

TEST_F(ExternalScriptTest, TheScriptRunsOnceWithTheRequestAtHand) {
  StartWithScript("runs = (runs or 0) + 1 request = type(_request)");
  EXPECT_EQ(PageGlobal("runs"), "1");
  EXPECT_EQ(PageGlobal("request"), "userdata");
}

TEST_F(ExternalScriptTest, AFailingScriptIsTracedAndThePageStillComesIn) {
  std::string traced;
  const nuvex::ConnectionId tracing =
      nuvex::Debug::OnTrace.Connect([&traced](std::u16string_view text) { traced += ce::Utf16ToUtf8(text); });
  StartWithScript("error('external script failed')");
  nuvex::Debug::OnTrace.Disconnect(tracing);
  EXPECT_NE(traced.find("external script failed"), std::string::npos) << traced;
  nuvex::Component* component = App().GetNavigation()->GetCurrentRequest()->GetComponent();
  EXPECT_EQ(component->GetOpacity(), 100 << 16);
}

}  // namespace
