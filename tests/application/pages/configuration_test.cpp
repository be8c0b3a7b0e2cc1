// velora.xml read at launch into the application, and the page tree it
// places.
#include "application/pages/configuration.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/pages/dialog_group.h"
#include "application/pages/dialog_manager.h"
#include "application/pages/navigation.h"
#include "application/pages/page.h"
#include "application/pages/page_group.h"
#include "application/window/window_messages.h"
#include "platform/ce/windows/windows.h"
#include "services/common/store/store.h"
#include "tests/support/application/config_files.h"
#include "tests/support/application/shell_fixture.h"

namespace {

using Velora::Services::Lifetime_Permanent;
using velora::testing::Utf16File;
using velora::testing::Utf8;
using velora::testing::WriteConfigFile;

// Each test runs against a started shell whose device folder holds velora.xml; tests rewrite that
// file and then call LoadConfiguration on the running application.
class ConfigurationTest : public velora::testing::ShellTest {
 protected:
  void SetUp() override {
    Start();
    // As start-up connects it once the window runs: store changes reach
    // the UI thread through the window's messages.
    const HWND window = window_;
    wakeUp_ = App().GetDispatcher().ConnectWakeUp(
        [window] { PostMessageW(window, Velora::WindowMessages::kDispatcherWakeUp, 0, 0); });
  }
  // Undoes SetUp's connection, using the id that ConnectWakeUp returned.
  void TearDown() override { App().GetDispatcher().DisconnectWakeUp(wakeUp_); }

  // Writes xml as UTF-16, since the same text written as plain bytes is refused (see the Utf8
  // case), then loads it into the application.
  void Load(const std::string& xml) {
    WriteConfigFile(device_.path(), Utf16File(xml));
    Velora::LoadConfiguration(App());
  }

  // The message that loading the file as it stands throws, or none.
  std::optional<std::string> LoadError() {
    try {
      Velora::LoadConfiguration(App());
    } catch (const std::runtime_error& error) {
      return std::string(error.what());
    }
    return std::nullopt;
  }

  Velora::PageGroup& Top() {
    Velora::Navigation* navigation = App().GetNavigation();
    // Throws rather than returning null, so a test that reaches for pages without a navigation
    // fails with an exception instead of a dereference.
    if (navigation == nullptr || navigation->GetPageGroup() == nullptr) throw std::logic_error("no page group");
    return *navigation->GetPageGroup();
  }

  // at throws std::out_of_range for an unknown name, which fails the test.
  Velora::Page& PageAt(Velora::PageGroup& group, const char16_t* name) { return *group.GetPages().at(name); }

  // Handles the window's messages until `done` holds; false when the
  // deadline passed first.
  bool PumpUntil(const std::function<bool()>& done) {
    // The id only lets the loop tell its own deadline apart from other WM_TIMER messages; the
    // deadline is 30000 ms.
    constexpr uintptr_t kDeadlineTimer = 0x5708;
    SetTimer(window_, kDeadlineTimer, 30000, nullptr);
    MSG message;
    while (!done()) {
      // GetMessageW returns 0 on WM_QUIT and -1 on error; either one ends the wait.
      if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
      if (message.message == WM_TIMER && message.wParam == kDeadlineTimer) break;
      DispatchMessageW(&message);
    }
    KillTimer(window_, kDeadlineTimer);
    // Checked once more, so the result says whether the condition holds after the last dispatched
    // message.
    return done();
  }

  void SetHidden(const char16_t* name, int32_t value) {
    // Writes a permanent integer into the store, and the write itself must succeed.
    ASSERT_TRUE(App().GetStore()->SetIntValue(Lifetime_Permanent, name, value));
  }

  // Id returned by ConnectWakeUp, kept for TearDown.
  int wakeUp_ = 0;
};

// Later Navigation and DialogManager elements replace earlier ones, so old.page and the old dialog
// are gone, and a Page directly under Velora is ignored. Every PreloadImage is kept in file order
// with its path resolved as for a single element, while the root's NuvexPath is kept as written.
TEST_F(ConfigurationTest, TheFileGivesTheMovieNavigationDialogsAndPreloadImages) {
  Load(R"(<?xml version="1.0" encoding="utf-16"?>
<Velora NuvexPath="Velora.nv">
  <PreloadImage Path="Images\first.png"/>
  <Page Name="stray.page" Order="1" PackageName="Stray"/>
  <Navigation Name="replaced">
    <PageGroup><Page Name="old.page" Order="1" PackageName="Old"/></PageGroup>
  </Navigation>
  <DialogManager><DialogGroup><Dialog Name="old" PackageName="Old"/></DialogGroup></DialogManager>
  <Navigation>
    <PageGroup>
      <Page Name="main.page" Order="1" Default="true" PackageName="Main" Title="[[Title]]"/>
      <Page Name="calls.page" Order="2" PackageName="Calls" Title="Calls"/>
    </PageGroup>
  </Navigation>
  <DialogManager><DialogGroup><Dialog Name="alarm" PackageName="Alarm"/></DialogGroup></DialogManager>
  <PreloadImage Path="\Windows\second.png"/>
</Velora>)");

  EXPECT_EQ(Utf8(App().GetMoviePath()), "Velora.nv");

  ASSERT_NE(App().GetNavigation(), nullptr);
  ASSERT_NE(App().GetNavigation()->GetLog(), nullptr);
  // The navigation gets its own log channel, named navigation.
  EXPECT_EQ(Utf8(App().GetNavigation()->GetLog()->GetName()), "navigation");
  std::vector<std::string> pages;
  for (const auto& [name, page] : Top().GetPages()) pages.push_back(Utf8(name));
  EXPECT_EQ(pages, (std::vector<std::string>{"calls.page", "main.page"}));
  // Titles come through the main movie's locale.
  EXPECT_EQ(Utf8(PageAt(Top(), u"main.page").GetTitle()), "Home");
  EXPECT_EQ(Utf8(PageAt(Top(), u"calls.page").GetTitle()), "Calls");

  ASSERT_NE(App().GetDialogManager(), nullptr);
  ASSERT_NE(App().GetDialogManager()->GetRootGroup(), nullptr);
  EXPECT_EQ(App().GetDialogManager()->GetRootGroup()->GetDialogs().count(u"alarm"), 1u);
  EXPECT_EQ(App().GetDialogManager()->GetRootGroup()->GetDialogs().count(u"old"), 0u);

  std::vector<std::string> images;
  for (const auto& image : App().GetPreloadImages()) images.push_back(Utf8(image->GetPath()));
  EXPECT_EQ(images, (std::vector<std::string>{"\\Program Files\\Velora\\Images\\first.png", "\\Windows\\second.png"}));
}

TEST_F(ConfigurationTest, PageGroupsArePlacedBelowTheNavigationRoot) {
  Load(R"(<Velora NuvexPath="Velora.nv"><Navigation>
    <PageGroup Name="first"><Page Name="gone.page" Order="1" PackageName="Gone"/></PageGroup>
    <PageGroup Name="top">
      <Page Name="main.page" Order="1" PackageName="Main"/>
      <PageGroup Name="Phone">
        <Page Name="call.page" Order="1" PackageName="Call"/>
        <PageGroup Name="Log"><Page Name="recent.page" Order="1" PackageName="Recent"/></PageGroup>
      </PageGroup>
    </PageGroup>
  </Navigation></Velora>)");

  Velora::PageGroup& top = Top();
  EXPECT_EQ(top.GetPages().count(u"gone.page"), 0u);
  Velora::PageGroup& phone = *top.GetGroups().at(u"Phone");
  Velora::PageGroup& log = *phone.GetGroups().at(u"Log");
  const std::vector<std::pair<std::string, int>> groups = {{Utf8(top.GetPath()), top.GetLevel()},
                                                           {Utf8(phone.GetPath()), phone.GetLevel()},
                                                           {Utf8(log.GetPath()), log.GetLevel()}};
  EXPECT_EQ(
      groups,
      (std::vector<std::pair<std::string, int>>{{"Velora://", 0}, {"Velora://Phone", 1}, {"Velora://Phone\\Log", 2}}));
  EXPECT_EQ(Utf8(PageAt(top, u"main.page").GetPath()), "Velora://main.page");
  EXPECT_EQ(Utf8(PageAt(phone, u"call.page").GetPath()), "Velora://Phone\\call.page");
  EXPECT_EQ(Utf8(PageAt(log, u"recent.page").GetPath()), "Velora://Phone\\Log\\recent.page");
}

// Each dialog's path is its groups' names and its own below the root group,
// however deep it lies: a group is read whole before its parent takes it,
// so taking it must place everything below it again.
TEST_F(ConfigurationTest, DialogsArePlacedAtTheirGroupsPathBelowTheRootGroup) {
  // The second Phone group is dropped, so dropped.dialog appears nowhere. Music\Log and
  // Phone\Calls\Log each keep a clear.dialog, because names clash only within one group.
  Load(R"(<Velora NuvexPath="Velora.nv"><DialogManager><DialogGroup>
    <Dialog Name="ask.dialog" PackageName="Ask"/>
    <DialogGroup Name="Phone">
      <SimpleDialog Name="menu.dialog" PackageName="Menu"/>
      <DialogGroup Name="Calls">
        <Dialog Name="end.call.dialog" PackageName="EndCall"/>
        <DialogGroup Name="Log"><Dialog Name="clear.dialog" PackageName="Clear"/></DialogGroup>
      </DialogGroup>
    </DialogGroup>
    <DialogGroup Name="Phone"><Dialog Name="dropped.dialog" PackageName="Dropped"/></DialogGroup>
    <DialogGroup Name="Music"><DialogGroup Name="Log"><Dialog Name="clear.dialog" PackageName="ClearMusic"/>
    </DialogGroup></DialogGroup>
  </DialogGroup></DialogManager></Velora>)");

  ASSERT_NE(App().GetDialogManager(), nullptr);
  const Velora::DialogGroup* root = App().GetDialogManager()->GetRootGroup();
  ASSERT_NE(root, nullptr);
  std::vector<std::pair<std::string, std::string>> placed;  // package or group name, path
  // Records each group, then its dialogs, then recurses into its subgroups, all in the maps'
  // iteration order, which puts Music before Phone.
  std::function<void(const Velora::DialogGroup&, const std::string&)> walk = [&](const Velora::DialogGroup& group,
                                                                                 const std::string& name) {
    placed.emplace_back("group " + name, Utf8(group.GetPath()));
    for (const auto& [key, dialog] : group.GetDialogs())
      placed.emplace_back(Utf8(dialog->GetPackageName()), Utf8(dialog->GetPath()));
    for (const auto& [key, below] : group.GetGroups()) walk(*below, Utf8(key));
  };
  walk(*root, "root");
  EXPECT_EQ(placed,
            (std::vector<std::pair<std::string, std::string>>{
                {"group root", ""},
                {"Ask", "ask.dialog"},
                {"group Music", "Music"},
                {"group Log", "Music\\Log"},
                {"ClearMusic", "Music\\Log\\clear.dialog"},
                {"group Phone", "Phone"},
                {"Menu", "Phone\\menu.dialog"},
                {"group Calls", "Phone\\Calls"},
                {"EndCall", "Phone\\Calls\\end.call.dialog"},
                {"group Log", "Phone\\Calls\\Log"},
                {"Clear", "Phone\\Calls\\Log\\clear.dialog"},
            }));
}

TEST_F(ConfigurationTest, TheStoreHidesAndShowsAPageAndThePageSaysSo) {
  // The hidden key is the page's path followed by .hidden. It is set before loading, so main.page
  // starts hidden.
  SetHidden(u"Velora://main.page.hidden", 1);
  Load(R"(<Velora NuvexPath="Velora.nv"><Navigation><PageGroup>
    <Page Name="main.page" Order="1" PackageName="Main"/>
    <Page Name="calls.page" Order="2" PackageName="Calls" Visibility="false"/>
  </PageGroup></Navigation></Velora>)");
  Velora::Page& main = PageAt(Top(), u"main.page");
  Velora::Page& calls = PageAt(Top(), u"calls.page");
  EXPECT_FALSE(main.GetVisibility());
  // The store decides, whatever the file said.
  EXPECT_TRUE(calls.GetVisibility());

  std::vector<std::pair<Velora::Page*, bool>> announced;
  // Records the page together with the visibility it reports at the moment the signal fires.
  struct Listener {
    std::vector<std::pair<Velora::Page*, bool>>* announced;
    void Changed(Velora::Page* page) { announced->emplace_back(page, page->GetVisibility()); }
  } listener{&announced};
  main.OnVisibilityChanged.Connect(&listener, &Listener::Changed);
  calls.OnVisibilityChanged.Connect(&listener, &Listener::Changed);

  SetHidden(u"Velora://main.page.hidden", 0);
  // A store change arrives through the dispatcher's wake-up message, so nothing is announced until
  // the window's messages are handled.
  ASSERT_TRUE(PumpUntil([&] { return !announced.empty(); }));
  EXPECT_EQ(announced, (std::vector<std::pair<Velora::Page*, bool>>{{&main, true}}));

  SetHidden(u"Velora://calls.page.hidden", 1);
  ASSERT_TRUE(PumpUntil([&] { return announced.size() == 2; }));
  EXPECT_EQ(announced.back(), std::make_pair(&calls, false));

  // Only 1 hides, and a change that leaves the page as it was is not announced.
  SetHidden(u"Velora://main.page.hidden", 2);
  SetHidden(u"Velora://calls.page.hidden", 0);
  // Main going from 0 to 2 stays visible and is not announced, so the third announcement must be
  // calls becoming visible. Waiting for at least three lets any extra announcement show up in the
  // comparison.
  ASSERT_TRUE(PumpUntil([&] { return announced.size() >= 3; }));
  EXPECT_EQ(announced, (std::vector<std::pair<Velora::Page*, bool>>{{&main, true}, {&calls, false}, {&calls, true}}));
}

struct BadFileCase {
  const char* label;
  std::optional<std::string> bytes;  // none: no file at all
  const char* error;
};

// Joins the shell fixture with a parameter, so every bad file runs against a freshly started
// shell.
class BadFileTest : public ConfigurationTest, public ::testing::WithParamInterface<BadFileCase> {};

// A missing file, or one that cannot be parsed, gives the one launch message. A parsed file whose
// Velora element lacks a non-empty NuvexPath fails with the generic deserialization error instead.
TEST_P(BadFileTest, AFileThatCannotBeReadStopsTheLaunch) {
  if (GetParam().bytes) {
    WriteConfigFile(device_.path(), *GetParam().bytes);
  } else {
    // The file the shell started with goes away.
    std::filesystem::remove(device_.path() / "fs" / "Program Files" / "Velora" / "velora.xml");
  }
  EXPECT_EQ(LoadError(), std::optional<std::string>(GetParam().error));
}

// The message for any file that cannot be read or parsed at all, as opposed to one whose content
// is refused.
constexpr char kUnreadable[] = "Application::Launch could not load the configuration file.";

INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    ::testing::Values(
        BadFileCase{"Missing", std::nullopt, kUnreadable},
        BadFileCase{"Malformed", Utf16File(R"(<Velora NuvexPath="Velora.nv"><Navigation></Velora>)"), kUnreadable},
        BadFileCase{"Utf8", std::string(R"(<Velora NuvexPath="Velora.nv"/>)"), kUnreadable},
        BadFileCase{"Empty", Utf16File(""), kUnreadable},
        BadFileCase{"NoMoviePath", Utf16File(R"(<Velora><Navigation/></Velora>)"), "deserialization error"},
        BadFileCase{"EmptyMoviePath", Utf16File(R"(<Velora NuvexPath=""/>)"), "deserialization error"}),
    [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.label); });

}  // namespace
