// Moving from page to page: which page a location names, what the history
// keeps, and how a request takes the old page out and brings the new one in
// frame by frame.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/pages/dialog_manager.h"
#include "application/pages/navigation.h"
#include "application/pages/request.h"
#include "application/window/window_messages.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/application/config_files.h"
#include "tests/support/application/page_movie.h"
#include "tests/support/foundation/log_capture.h"

namespace {

using Velora::Log::Level::kError;
using Velora::Log::Level::kTrace;
using Velora::Log::Level::kWarning;
using velora::testing::LogCapture;
using velora::testing::LogLine;
using velora::testing::Utf8;

// Enough frames for a request without listeners to go out, come in and clean up.
constexpr int kSettle = 4;

// A page script's stand-in: hears the request's transitions and finishes
// them only when the test says so.
struct Transition {
  void Out(uint32_t direction) { outs.push_back(direction); }
  void In(uint32_t direction) { ins.push_back(direction); }
  std::vector<uint32_t> outs;
  std::vector<uint32_t> ins;
};

struct Counter {
  void Count() { ++count; }
  void CountDirection(uint32_t) { ++count; }
  int count = 0;
};

struct Canceller {
  void Cancel(out_param<bool>* cancel) { cancel->set(true); }
};

class NavigationTest : public velora::testing::PagesTest {
 protected:
  void SetUp() override {
    StartWithPages();
    Nav().SetLog(capture_.Channel(u"navigation"));
  }

  bool Go(const char16_t* url, bool addToHistory = true, bool immediate = false) {
    return Nav().Navigate(zentrix::URL(url), addToHistory, immediate);
  }

  // Navigates and lets the request finish.
  void Settled(const char16_t* url) {
    ASSERT_TRUE(Go(url));
    Frames(kSettle);
  }

  bool Logged(int32_t level, const std::u16string& text) {
    for (const LogLine& line : capture_.Lines()) {
      if (line.level == level && line.text == text) return true;
    }
    return false;
  }

  bool DialogsEnabled() { return App().GetDialogManager()->IsEnabled(); }

  LogCapture capture_;
};

struct LookupCase {
  const char* label;
  const char16_t* url;
  // The character shown; "" when the location names no page.
  const char* character;
};

class NavigationLookupTest : public NavigationTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(NavigationLookupTest, ALocationNamesAPageOfTheTree) {
  const LookupCase& sample = GetParam();
  const bool found = Go(sample.url);
  EXPECT_EQ(found, std::string(sample.character) != "");
  if (found) {
    EXPECT_EQ(CurrentCharacter(), sample.character);
    EXPECT_EQ(CurrentURL(), Utf8(Velora::string(sample.url)));
    return;
  }
  EXPECT_TRUE(Logged(kError, u"Unable to find page to navigate to: " + std::u16string(sample.url)));
  EXPECT_EQ(Nav().GetCurrentRequest(), nullptr);
  EXPECT_EQ(CurrentURL(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Locations, NavigationLookupTest,
    ::testing::Values(LookupCase{"TopPage", u"Velora://Home.page", "Home"},
                      LookupCase{"PageOfAGroup", u"Velora://Music\\Albums.page", "Albums"},
                      LookupCase{"PageOfAGroupBySlash", u"Velora://Music/Songs.page", "Songs"},
                      LookupCase{"GroupShowsItsFirstDefaultPage", u"Velora://Music", "Artists"},
                      LookupCase{"GroupWithoutADefaultPage", u"Velora://Empty", ""},
                      LookupCase{"UnknownPage", u"Velora://Missing.page", ""},
                      LookupCase{"UnknownPageOfAGroup", u"Velora://Music\\Missing.page", ""},
                      LookupCase{"PageOfAnUnknownGroup", u"Velora://Nowhere\\Albums.page", ""},
                      LookupCase{"GroupPageAtTheTop", u"Velora://Albums.page", ""},
                      LookupCase{"ShellPageWithoutACommand", u"Velora://shell.page?parameters=x", ""}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.label); });

struct ShellOutCase {
  const char* label;
  const char16_t* url;
  const char* journal;
};

class NavigationShellOutTest : public NavigationTest, public ::testing::WithParamInterface<ShellOutCase> {};

TEST_P(NavigationShellOutTest, AShellPageStartsItsCommandAndStaysWhereItIs) {
  Settled(u"Velora://Home.page");
  Settled(u"Velora://Calls.page");
  Velora::Request* request = Nav().GetCurrentRequest();
  // Nothing may depend on a log line having read the location first.
  Nav().SetLog(nullptr);

  EXPECT_TRUE(Go(GetParam().url));

  const auto journal = ce::ReadJournalLines();
  ASSERT_TRUE(journal);
  ASSERT_FALSE(journal->empty());
  EXPECT_EQ(journal->back(), GetParam().journal);
  EXPECT_EQ(CurrentURL(), "Velora://Calls.page");
  EXPECT_EQ(History(), std::vector<std::string>{"Velora://Home.page"});
  EXPECT_EQ(Nav().GetCurrentRequest(), request);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, NavigationShellOutTest,
    ::testing::Values(
        ShellOutCase{
            "WithParameters", u"Velora://shell.page?command=calc.exe&parameters=-memory", "launch calc.exe -memory"},
        ShellOutCase{"WithoutParameters", u"Velora://shell.page?command=notes.exe", "launch notes.exe"},
        ShellOutCase{"AnyCase", u"Velora://SHELL.Page?command=notes.exe", "launch notes.exe"},
        ShellOutCase{"BelowAGroup", u"Velora://Music\\shell.page?command=player.exe", "launch player.exe"}),
    [](const ::testing::TestParamInfo<ShellOutCase>& info) { return std::string(info.param.label); });

TEST_F(NavigationTest, TheFirstPageIsAttachedAtOnceAndShownAtItsFirstUpdate) {
  DrainMessages();
  ASSERT_TRUE(Go(u"Velora://Home.page"));

  bool announced = false;
  for (const LogLine& line : capture_.Lines()) {
    const std::u16string prefix = u"[Velora][Navigation][";
    announced = announced || (line.level == kTrace && line.text.starts_with(prefix) &&
                              line.text.ends_with(u"] Navigating to Velora://Home.page"));
  }
  EXPECT_TRUE(announced);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(
      &message, window_, Velora::WindowMessages::kRenderRequest, Velora::WindowMessages::kRenderRequest, PM_REMOVE));
  EXPECT_EQ(message.wParam, Velora::WindowMessages::kRenderForceBurst);

  Velora::Request* request = Nav().GetCurrentRequest();
  ASSERT_NE(request, nullptr);
  EXPECT_FALSE(request->GetHasPreviousRequest());
  nuvex::Component* component = request->GetComponent();
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(Dock().GetChildren(), std::vector<nuvex::Asset*>{component});
  EXPECT_EQ(component->GetOpacity(), 0);
  EXPECT_FALSE(App().IsInputEnabled());
  EXPECT_FALSE(DialogsEnabled());
  EXPECT_EQ(Seen(), "Home made userdata;");

  Frames(1);
  EXPECT_EQ(component->GetOpacity(), nuvex::Component::kOpaque);
  EXPECT_TRUE(App().IsInputEnabled());
  EXPECT_TRUE(DialogsEnabled());
  EXPECT_EQ(Seen(), "Home made userdata;Home ready;");
  EXPECT_EQ(Utf8(Nav().GetTitle()), "Home");
}

TEST_F(NavigationTest, ANavigationStartsWithTheSoftkeyStacksEmptied) {
  App().SaveSoftkeyState();
  App().SaveSoftkeyState();
  ASSERT_EQ(App().SavedSoftkeyCount(), 2u);
  ASSERT_TRUE(Go(u"Velora://Home.page"));
  EXPECT_EQ(App().SavedSoftkeyCount(), 0u);
}

TEST_F(NavigationTest, WithoutListenersTheOldPageGoesOutAndTheNewOneComesInFrameByFrame) {
  Settled(u"Velora://Home.page");
  Velora::Request* home = Nav().GetCurrentRequest();
  nuvex::Component* homeComponent = home->GetComponent();

  ASSERT_TRUE(Go(u"Velora://Calls.page"));
  Velora::Request* calls = Nav().GetCurrentRequest();
  ASSERT_NE(calls, home);
  EXPECT_EQ(calls->GetPreviousRequest(), home);
  // The new page waits for the old one's way out, which ends at the dock's next update.
  EXPECT_EQ(calls->GetComponent(), nullptr);
  EXPECT_EQ(homeComponent->GetOpacity(), nuvex::Component::kOpaque);
  EXPECT_FALSE(App().IsInputEnabled());

  Frames(1);
  ASSERT_NE(calls->GetComponent(), nullptr);
  EXPECT_EQ(calls->GetComponent()->GetOpacity(), 0);
  EXPECT_EQ(Dock().GetChildren(), (std::vector<nuvex::Asset*>{homeComponent, calls->GetComponent()}));
  EXPECT_FALSE(App().IsInputEnabled());

  Frames(1);
  EXPECT_EQ(calls->GetComponent()->GetOpacity(), nuvex::Component::kOpaque);
  EXPECT_TRUE(App().IsInputEnabled());
  EXPECT_EQ(calls->GetPreviousRequest(), home);

  Frames(1);
  EXPECT_EQ(calls->GetPreviousRequest(), nullptr);
  EXPECT_EQ(Dock().GetChildren(), std::vector<nuvex::Asset*>{calls->GetComponent()});
  EXPECT_TRUE(Logged(kTrace, u"Finished cleaning up a request"));
  // Pages of one movie share its script state, and the movie stays registered
  // with the dock movie while one of them shows.
  EXPECT_EQ(Seen(), "Home made userdata;Home ready;Calls made userdata;Calls ready;");
  EXPECT_NE(Movie().GetLibraryManager().GetLibrary(u"Pages"), nullptr);
  EXPECT_EQ(History(), std::vector<std::string>{"Velora://Home.page"});
}

TEST_F(NavigationTest, AnImmediateNavigationHidesTheOldPageAtOnce) {
  Settled(u"Velora://Home.page");
  nuvex::Component* homeComponent = Nav().GetCurrentRequest()->GetComponent();

  ASSERT_TRUE(Go(u"Velora://Calls.page", true, true));
  EXPECT_EQ(homeComponent->GetOpacity(), 0);
  EXPECT_FALSE(homeComponent->IsVisible());
  Frames(kSettle);
  EXPECT_EQ(CurrentCharacter(), "Calls");
}

TEST_F(NavigationTest, AThirdPageBeforeTheSecondCameInDropsTheFirstAndFollowsTheSecondOut) {
  Settled(u"Velora://Home.page");
  ASSERT_TRUE(Go(u"Velora://Calls.page"));
  Velora::Request* calls = Nav().GetCurrentRequest();

  ASSERT_TRUE(Go(u"Velora://Music\\Albums.page"));
  Velora::Request* albums = Nav().GetCurrentRequest();
  EXPECT_EQ(albums->GetPreviousRequest(), calls);
  EXPECT_EQ(calls->GetPreviousRequest(), nullptr);
  EXPECT_TRUE(Dock().GetChildren().empty());
  EXPECT_TRUE(Logged(kTrace, u"Finished cleaning up a request"));
  EXPECT_EQ(albums->GetComponent(), nullptr);

  Frames(1);
  ASSERT_NE(albums->GetComponent(), nullptr);
  EXPECT_EQ(calls->GetComponent(), nullptr);
  Frames(kSettle);
  EXPECT_EQ(albums->GetPreviousRequest(), nullptr);
  EXPECT_TRUE(Logged(kTrace, u"Cleaned up a request that was never begun"));
  EXPECT_EQ(Dock().GetChildren(), std::vector<nuvex::Asset*>{albums->GetComponent()});
  EXPECT_EQ(CurrentCharacter(), "Albums");
  EXPECT_EQ(History(), (std::vector<std::string>{"Velora://Home.page", "Velora://Calls.page"}));
  EXPECT_TRUE(App().IsInputEnabled());
}

TEST_F(NavigationTest, AThirdPageAfterTheSecondWasAttachedButBeforeItShowedTakesItsPlace) {
  Settled(u"Velora://Home.page");
  ASSERT_TRUE(Go(u"Velora://Calls.page"));
  Velora::Request* calls = Nav().GetCurrentRequest();
  Frames(1);
  ASSERT_NE(calls->GetComponent(), nullptr);

  ASSERT_TRUE(Go(u"Velora://Secret.page"));
  Velora::Request* secret = Nav().GetCurrentRequest();
  EXPECT_EQ(calls->GetPreviousRequest(), nullptr);
  EXPECT_EQ(Dock().GetChildren(), std::vector<nuvex::Asset*>{calls->GetComponent()});

  Frames(kSettle);
  EXPECT_EQ(secret->GetPreviousRequest(), nullptr);
  ASSERT_NE(secret->GetComponent(), nullptr);
  EXPECT_EQ(Dock().GetChildren(), std::vector<nuvex::Asset*>{secret->GetComponent()});
  EXPECT_EQ(secret->GetComponent()->GetOpacity(), nuvex::Component::kOpaque);
  EXPECT_TRUE(App().IsInputEnabled());
  EXPECT_TRUE(DialogsEnabled());
}

TEST_F(NavigationTest, ListenersHoldEachTransitionUntilTheyCompleteIt) {
  Settled(u"Velora://Home.page");
  Velora::Request* home = Nav().GetCurrentRequest();
  Transition leaving;
  home->NavigateOutTo.Connect(&leaving, &Transition::Out);

  ASSERT_TRUE(Go(u"Velora://Calls.page"));
  Velora::Request* calls = Nav().GetCurrentRequest();
  Transition arriving;
  calls->NavigateInFrom.Connect(&arriving, &Transition::In);
  Counter background;
  Nav().OnBackgroundAnimate.Connect(&background, &Counter::CountDirection);
  EXPECT_EQ(leaving.outs, std::vector<uint32_t>{Velora::NavigateDirection_None});

  // The engine keeps drawing while the request waits, though nothing changes.
  for (int frame = 0; frame < kSettle; ++frame) EXPECT_TRUE(App().Tick(true)) << frame;
  EXPECT_EQ(calls->GetComponent(), nullptr);

  home->NavigateComplete();
  EXPECT_EQ(calls->GetComponent(), nullptr);
  Frames(1);
  ASSERT_NE(calls->GetComponent(), nullptr);
  EXPECT_TRUE(arriving.ins.empty());

  Frames(1);
  EXPECT_EQ(arriving.ins, std::vector<uint32_t>{Velora::NavigateDirection_None});
  EXPECT_EQ(background.count, 1);
  EXPECT_TRUE(App().IsInputEnabled());
  Frames(kSettle);
  EXPECT_EQ(calls->GetPreviousRequest(), home);
  EXPECT_EQ(Dock().GetChildren().size(), 2u);

  calls->NavigateComplete();
  EXPECT_EQ(calls->GetPreviousRequest(), home);
  Frames(1);
  EXPECT_EQ(calls->GetPreviousRequest(), nullptr);
  EXPECT_EQ(Dock().GetChildren(), std::vector<nuvex::Asset*>{calls->GetComponent()});
  EXPECT_EQ(arriving.ins.size(), 1u);
  // Done, the request no longer holds the engine drawing.
  Frames(1);
  EXPECT_FALSE(App().Tick(true));
}

TEST_F(NavigationTest, TheMainLoopCarriesARequestThrough) {
  Settled(u"Velora://Home.page");
  ASSERT_TRUE(Go(u"Velora://Calls.page"));
  RunLoopOnce();
  EXPECT_EQ(CurrentCharacter(), "Calls");
  EXPECT_EQ(Nav().GetCurrentRequest()->GetPreviousRequest(), nullptr);
  EXPECT_EQ(Dock().GetChildren().size(), 1u);
}

TEST_F(NavigationTest, ThePageSeesItsReferencesQueryValuesBelowItsOwn) {
  ASSERT_TRUE(Go(u"Velora://Calls.page?filter=missed"));
  zentrix::URL url = Nav().GetCurrentRequest()->GetURL();
  EXPECT_EQ(Utf8(url.GetQueryValue(u"filter")), "missed");
  EXPECT_EQ(Utf8(url.GetQueryValue(u"tab")), "recent");
}

TEST_F(NavigationTest, TheSameLocationWithTheSameQueryIsNoNavigation) {
  Settled(u"Velora://Calls.page?tab=all");
  Velora::Request* request = Nav().GetCurrentRequest();
  EXPECT_FALSE(Go(u"Velora://Calls.page?tab=all"));
  EXPECT_TRUE(Logged(kWarning, u"last page is equal to current page"));
  EXPECT_EQ(Nav().GetCurrentRequest(), request);
  EXPECT_TRUE(History().empty());

  EXPECT_TRUE(Go(u"Velora://Calls.page?tab=missed"));
  EXPECT_EQ(History(), std::vector<std::string>{"Velora://Calls.page?tab=all"});
}

TEST_F(NavigationTest, AHiddenPageIsRefusedWithoutComplaint) {
  Settled(u"Velora://Home.page");
  SetHidden(u"Secret.page", true);
  capture_.Clear();
  EXPECT_FALSE(Go(u"Velora://Secret.page"));
  for (const LogLine& line : capture_.Lines()) {
    EXPECT_LT(line.level, kWarning) << Utf8(Velora::string(line.text.c_str()));
  }
  EXPECT_EQ(CurrentURL(), "Velora://Home.page");

  SetHidden(u"Secret.page", false);
  EXPECT_TRUE(Go(u"Velora://Secret.page"));
}

TEST_F(NavigationTest, ALocationsPasswordNeverReachesTheLog) {
  EXPECT_FALSE(Go(u"Velora://user:secret@Missing.page"));
  EXPECT_TRUE(Logged(kError, u"Unable to find page to navigate to: Velora://user:***@Missing.page"));
  for (const LogLine& line : capture_.Lines()) {
    EXPECT_EQ(line.text.find(u"secret"), std::u16string::npos) << Utf8(Velora::string(line.text.c_str()));
  }
}

TEST_F(NavigationTest, WithoutTheDockTheNavigationFails) {
  const std::shared_ptr<nuvex::Movie> main = App().GetMovie();
  Nav().SetMovie(std::make_shared<nuvex::Movie>());
  try {
    Go(u"Velora://Home.page");
    ADD_FAILURE() << "navigated without a dock";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Navigation::Navigate could not find the nuvex group GizmoDock");
  }
  Nav().SetMovie(main);
}

struct TitleCase {
  const char* label;
  const char16_t* from;
  const char16_t* to;
  const char* title;         // as the navigation starts
  const char* settledTitle;  // once the page has come in: its own
};

class NavigationTitleTest : public NavigationTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(NavigationTitleTest, ThePageTitleShowsUnlessOneLocationLiesBelowTheOther) {
  Settled(GetParam().from);
  Nav().SetTitle(u"stale");
  Nav().SetTitlebarVisibility(false);
  Nav().SetTabTrayOpacity(30);
  Counter titles, titlebar, tray;
  Nav().OnTitleChanged.Connect(&titles, &Counter::Count);
  Nav().OnTitlebarVisibilityChanged.Connect(&titlebar, &Counter::Count);
  Nav().OnTabTrayOpacityChanged.Connect(&tray, &Counter::Count);

  ASSERT_TRUE(Go(GetParam().to));
  EXPECT_EQ(Utf8(Nav().GetTitle()), GetParam().title);
  EXPECT_GE(titles.count, 1);
  EXPECT_TRUE(Nav().GetTitlebarVisibility());
  EXPECT_EQ(titlebar.count, 1);
  EXPECT_EQ(Nav().GetTabTrayOpacity(), 100);
  EXPECT_EQ(tray.count, 1);

  Frames(kSettle);
  EXPECT_EQ(Utf8(Nav().GetTitle()), GetParam().settledTitle);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, NavigationTitleTest,
    ::testing::Values(
        TitleCase{"BesideAtTheTop", u"Velora://Calls.page", u"Velora://Home.page", "Home", "Home"},
        TitleCase{"BesideInAGroup", u"Velora://Music\\Albums.page", u"Velora://Music\\Songs.page", "Songs", "Songs"},
        TitleCase{"DownIntoAGroup", u"Velora://Home.page", u"Velora://Music\\Albums.page", "", "Albums"},
        TitleCase{"UpOutOfAGroup", u"Velora://Music\\Albums.page", u"Velora://Calls.page", "", "Calls"}),
    [](const ::testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.label); });

TEST_F(NavigationTest, BackReturnsThroughTheHistoryWithoutGrowingIt) {
  EXPECT_FALSE(Nav().NavigateBack());
  Settled(u"Velora://Home.page");
  Settled(u"Velora://Calls.page");
  Settled(u"Velora://Music");
  ASSERT_EQ(History(), (std::vector<std::string>{"Velora://Home.page", "Velora://Calls.page"}));

  EXPECT_TRUE(Nav().NavigateBack());
  EXPECT_EQ(CurrentURL(), "Velora://Calls.page");
  EXPECT_EQ(History(), std::vector<std::string>{"Velora://Home.page"});
  Frames(kSettle);
  EXPECT_TRUE(Nav().NavigateBack());
  EXPECT_EQ(CurrentURL(), "Velora://Home.page");
  EXPECT_TRUE(History().empty());
  Frames(kSettle);
  EXPECT_EQ(CurrentCharacter(), "Home");
  EXPECT_FALSE(Nav().NavigateBack());
}

TEST_F(NavigationTest, PushedLocationsAreWhereBackGoes) {
  Settled(u"Velora://Calls.page");
  Nav().PushOntoHistory(zentrix::URL(u"Velora://Music\\Songs.page"));
  EXPECT_TRUE(Nav().NavigateBack());
  EXPECT_EQ(CurrentURL(), "Velora://Music\\Songs.page");
  EXPECT_TRUE(History().empty());
}

TEST_F(NavigationTest, HomeIsTheFirstVisiblePageAndForgetsTheHistory) {
  Settled(u"Velora://Calls.page");
  Settled(u"Velora://Music\\Albums.page");
  nuvex::Component* albums = Nav().GetCurrentRequest()->GetComponent();

  Nav().NavigateHome();
  EXPECT_EQ(CurrentURL(), "Velora://Home.page");
  EXPECT_TRUE(History().empty());
  EXPECT_FALSE(albums->IsVisible());
  EXPECT_FALSE(Nav().NavigateBack());
  Frames(kSettle);
  EXPECT_EQ(CurrentCharacter(), "Home");

  SetHidden(u"Home.page", true);
  Settled(u"Velora://Secret.page");
  Nav().NavigateHome();
  EXPECT_EQ(CurrentURL(), "Velora://Calls.page");
}

TEST_F(NavigationTest, AListenerCanKeepTheShellFromGoingHome) {
  Settled(u"Velora://Calls.page");
  Settled(u"Velora://Secret.page");
  Canceller canceller;
  Nav().OnNavigateHome.Connect(&canceller, &Canceller::Cancel);
  Nav().NavigateHome();
  EXPECT_EQ(CurrentURL(), "Velora://Secret.page");
  EXPECT_EQ(History(), std::vector<std::string>{"Velora://Calls.page"});
}

TEST_F(NavigationTest, EveryStartedNavigationIsAnnounced) {
  Counter navigations;
  Nav().OnNavigate.Connect(&navigations, &Counter::CountDirection);
  Settled(u"Velora://Home.page");
  EXPECT_FALSE(Go(u"Velora://Home.page"));
  EXPECT_FALSE(Go(u"Velora://Missing.page"));
  Settled(u"Velora://Calls.page");
  EXPECT_EQ(navigations.count, 2);
}

}  // namespace
