// Dialogs over the pages: finding a dialog by its location, the stack of
// requests, the two-phase way in and out, cancelling, and what a request
// that never came in leaves alone.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/pages/dialog_manager.h"
#include "foundation/log/log.h"
#include "tests/support/application/config_files.h"
#include "tests/support/application/page_movie.h"

namespace {

using Velora::DialogExitType_Cancel;
using Velora::DialogExitType_OK;
using Velora::DialogExitType_Other;
using Velora::DialogRequest;
using velora::testing::Utf8;

// Enough frames for a dialog without listeners to come in, or to be cleaned
// up once out.
constexpr int kSettle = 3;

// A page script's stand-in for the dialog events it hears.
struct Listener {
  void TopIn() { calls.push_back("top in"); }
  void TopOut() { calls.push_back("top out"); }
  void In(DialogRequest* request) { calls.push_back("in " + Package(request)); }
  void Out(DialogRequest* request) { calls.push_back("out " + Package(request)); }
  void Exit(DialogRequest* request) {
    calls.push_back("exit " + Package(request) + " " + std::to_string(request->GetResult().ExitType));
  }
  static std::string Package(DialogRequest* request) { return Utf8(request->GetDialog()->GetPackageName()); }
  std::vector<std::string> calls;
};

class DialogManagerTest : public velora::testing::PagesTest {
 protected:
  void SetUp() override {
    StartOnHomeWithDialogs();
    Dialogs().OnTopDialogIn.Connect(&listener_, &Listener::TopIn);
    Dialogs().OnTopDialogOut.Connect(&listener_, &Listener::TopOut);
  }

  Velora::DialogManager& Dialogs() { return *App().GetDialogManager(); }
  nuvex::Asset& Modal() { return *Movie().GetRoot().FindFirst(u"ModalDock"); }

  boost::intrusive_ptr<DialogRequest> Request(const char16_t* url) {
    boost::intrusive_ptr<DialogRequest> request = Dialogs().GetDialog(zentrix::URL(url));
    request->OnExit.Connect(&listener_, &Listener::Exit);
    return request;
  }

  // Requested, shown and come in.
  boost::intrusive_ptr<DialogRequest> Shown(const char16_t* url) {
    boost::intrusive_ptr<DialogRequest> request = Request(url);
    request->Show();
    Frames(kSettle);
    return request;
  }

  Listener listener_;
};

struct LookupCase {
  const char* label;
  const char16_t* url;
  const char* package;  // "" when the location names no dialog
};

class DialogLookupTest : public DialogManagerTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(DialogLookupTest, ALocationNamesADialogOfTheTree) {
  if (std::string(GetParam().package).empty()) {
    try {
      Dialogs().GetDialog(zentrix::URL(GetParam().url));
      ADD_FAILURE() << "found a dialog";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "DialogManager::GetDialog Cannot find dialog");
    }
    EXPECT_FALSE(Dialogs().CurrentlyShowingDialog());
    return;
  }
  const boost::intrusive_ptr<DialogRequest> request = Dialogs().GetDialog(zentrix::URL(GetParam().url));
  EXPECT_EQ(Utf8(request->GetDialog()->GetPackageName()), GetParam().package);
  EXPECT_EQ(Utf8(request->GetDialog()->GetPath()), Utf8(zentrix::URL(GetParam().url)));
  EXPECT_EQ(Dialogs().GetTop(), request.get());
}

INSTANTIATE_TEST_SUITE_P(
    Locations, DialogLookupTest,
    ::testing::Values(LookupCase{"TopDialog", u"Velora://ask.dialog", "Ask"},
                      LookupCase{"TopDialogWithQuery", u"Velora://ask.dialog?size=large", "Ask"},
                      LookupCase{"NestedByBackslash", u"Velora://Phone\\Calls\\end.call.dialog", "EndCall"},
                      LookupCase{"NestedBySlash", u"Velora://Phone/Calls/end.call.dialog", "EndCall"},
                      LookupCase{"SimpleDialog", u"Velora://menu.dialog", "Menu"},
                      LookupCase{"NestedDialogAtTheTop", u"Velora://end.call.dialog", ""},
                      LookupCase{"NestedDialogOneGroupShort", u"Velora://Phone\\end.call.dialog", ""},
                      LookupCase{"UnknownGroup", u"Velora://Nowhere\\ask.dialog", ""},
                      LookupCase{"UnknownDialog", u"Velora://missing.dialog", ""},
                      LookupCase{"GroupAlone", u"Velora://Phone", ""},
                      LookupCase{"NamesAreExact", u"Velora://ASK.dialog", ""}),
    [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.label); });

struct QueryCase {
  const char* label;
  const char16_t* url;
  const char* shown;  // the request's location once shown
};

class DialogQueryTest : public DialogManagerTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(DialogQueryTest, TheReferencesQueryValuesFillInWhatTheLocationLacks) {
  const boost::intrusive_ptr<DialogRequest> request = Request(GetParam().url);
  request->Show();
  EXPECT_EQ(Utf8(request->GetURL()), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Queries, DialogQueryTest,
    ::testing::Values(
        QueryCase{"None", u"Velora://ask.dialog", "Velora://ask.dialog?mode=compact&size=small"},
        QueryCase{"OwnValueWins", u"Velora://ask.dialog?size=large", "Velora://ask.dialog?mode=compact&size=large"},
        QueryCase{"OthersKept", u"Velora://ask.dialog?id=7", "Velora://ask.dialog?id=7&mode=compact&size=small"},
        QueryCase{"ReferenceWithout",
                  u"Velora://Phone\\Calls\\end.call.dialog?id=7",
                  "Velora://Phone\\Calls\\end.call.dialog?id=7"}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return std::string(info.param.label); });

TEST_F(DialogManagerTest, ADialogComesInAtItsFirstFrameAndGoesOutAtTheNext) {
  App().SaveSoftkeyState();
  const boost::intrusive_ptr<DialogRequest> request = Request(u"Velora://ask.dialog");
  request->Show();
  ASSERT_NE(request->GetComponent(), nullptr);
  EXPECT_EQ(Modal().GetChildren(), std::vector<nuvex::Asset*>{request->GetComponent()});
  EXPECT_FALSE(App().IsInputEnabled());
  EXPECT_EQ(App().SavedSoftkeyCount(), 2u);
  EXPECT_TRUE(log_->Mentions("] Showing dialog: Velora://ask.dialog"));

  Frames(1);
  EXPECT_TRUE(log_->Mentions("] Finished showing dialog: Velora://ask.dialog?mode=compact&size=small"));
  EXPECT_TRUE(App().IsInputEnabled());
  EXPECT_EQ(listener_.calls, std::vector<std::string>{"top in"});

  request->Exit(DialogExitType_Other);
  EXPECT_FALSE(App().IsInputEnabled());
  EXPECT_EQ(App().SavedSoftkeyCount(), 1u);
  EXPECT_FALSE(Dialogs().CurrentlyShowingDialog());
  EXPECT_EQ(listener_.calls, (std::vector<std::string>{"top in", "top out", "exit Ask 2"}));
  EXPECT_EQ(Modal().GetChildren().size(), 1u);

  Frames(1);
  EXPECT_TRUE(Modal().GetChildren().empty());
  EXPECT_TRUE(request->IsCleanedUp());
  EXPECT_EQ(request->GetComponent(), nullptr);
  EXPECT_TRUE(App().IsInputEnabled());
  EXPECT_TRUE(log_->Contains("navigation: Cleaning up a dialog"));
  // The dialog shared the page's movie, which the page still shows.
  EXPECT_NE(Movie().GetLibraryManager().GetLibrary(u"Pages"), nullptr);
  EXPECT_EQ(CurrentCharacter(), "Home");
}

TEST_F(DialogManagerTest, TheLowerOfTwoDialogsGoesFirstAndTheTopPairIsAnnouncedOnce) {
  const boost::intrusive_ptr<DialogRequest> lower = Shown(u"Velora://ask.dialog");
  const boost::intrusive_ptr<DialogRequest> upper = Shown(u"Velora://Phone\\Calls\\end.call.dialog");
  EXPECT_EQ(upper->GetBelow(), lower.get());
  EXPECT_EQ(App().SavedSoftkeyCount(), 2u);

  lower->Exit(DialogExitType_OK);
  EXPECT_EQ(Dialogs().GetTop(), upper.get());
  EXPECT_EQ(upper->GetBelow(), nullptr);
  EXPECT_EQ(lower->GetAbove(), nullptr);
  // Not the top one: input stays as the upper dialog left it.
  EXPECT_TRUE(App().IsInputEnabled());
  EXPECT_EQ(App().SavedSoftkeyCount(), 1u);
  Frames(kSettle);
  EXPECT_EQ(Modal().GetChildren(), std::vector<nuvex::Asset*>{upper->GetComponent()});

  upper->Exit(DialogExitType_Cancel);
  Frames(kSettle);
  EXPECT_EQ(listener_.calls, (std::vector<std::string>{"top in", "exit Ask 0", "top out", "exit EndCall 1"}));
  EXPECT_EQ(App().SavedSoftkeyCount(), 0u);
  EXPECT_TRUE(Modal().GetChildren().empty());
}

TEST_F(DialogManagerTest, ASecondExitAndARepeatedCompletionChangeNothing) {
  App().SaveSoftkeyState();
  const boost::intrusive_ptr<DialogRequest> lower = Shown(u"Velora://ask.dialog");
  const boost::intrusive_ptr<DialogRequest> upper = Shown(u"Velora://menu.dialog");
  Dialogs().OnDialogOut.Connect(&listener_, &Listener::Out);
  ASSERT_EQ(App().SavedSoftkeyCount(), 3u);

  upper->Exit(DialogExitType_OK);
  upper->Exit(DialogExitType_Cancel);
  EXPECT_EQ(upper->GetResult().ExitType, DialogExitType_OK);
  Dialogs().DialogOutComplete(upper.get());
  Dialogs().DialogOutComplete(upper.get());
  EXPECT_EQ(listener_.calls, (std::vector<std::string>{"top in", "out Menu", "exit Menu 0"}));
  // Only the upper dialog's keys came off the stacks.
  EXPECT_EQ(App().SavedSoftkeyCount(), 2u);
  EXPECT_EQ(Dialogs().GetTop(), lower.get());
  Frames(kSettle);
  Dialogs().DialogOutComplete(upper.get());
  EXPECT_EQ(App().SavedSoftkeyCount(), 2u);
  EXPECT_EQ(Dialogs().GetTop(), lower.get());
}

class DialogCancelTest : public DialogManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DialogCancelTest, ANavigationCancelsEveryOpenDialogAndTurnsNewOnesAway) {
  const bool animated = GetParam();
  const boost::intrusive_ptr<DialogRequest> lower = Shown(u"Velora://ask.dialog");
  const boost::intrusive_ptr<DialogRequest> upper = Shown(u"Velora://menu.dialog");
  const boost::intrusive_ptr<DialogRequest> waiting = Request(u"Velora://Phone\\Calls\\end.call.dialog");
  if (animated) Dialogs().OnDialogOut.Connect(&listener_, &Listener::Out);

  ASSERT_TRUE(Nav().Navigate(zentrix::URL(u"Velora://Calls.page")));
  for (const auto& request : {waiting, upper, lower}) EXPECT_EQ(request->GetResult().ExitType, DialogExitType_Cancel);
  if (animated) {
    EXPECT_EQ(listener_.calls, (std::vector<std::string>{"top in", "out EndCall", "out Menu", "out Ask"}));
    EXPECT_TRUE(Dialogs().CurrentlyShowingDialog());
    for (const auto& request : {waiting, upper, lower}) Dialogs().DialogOutComplete(request.get());
  }
  EXPECT_FALSE(Dialogs().CurrentlyShowingDialog());
  const std::vector<std::string> exits = {"exit EndCall 1", "exit Menu 1", "top out", "exit Ask 1"};
  EXPECT_TRUE(std::equal(exits.begin(), exits.end(), listener_.calls.end() - exits.size()));
  EXPECT_EQ(App().SavedSoftkeyCount(), 0u);

  // Dialogs stay off until the page has come in.
  const boost::intrusive_ptr<DialogRequest> refused = Request(u"Velora://ask.dialog");
  refused->Show();
  EXPECT_EQ(refused->GetResult().ExitType, DialogExitType_Cancel);
  EXPECT_FALSE(refused->WasShown());
  EXPECT_TRUE(log_->Contains("navigation: Got a request to show a dialog while dialogs are disabled"));
  // Turned away, it still goes out the way every dialog does.
  if (animated) Dialogs().DialogOutComplete(refused.get());

  Frames(4);
  EXPECT_TRUE(Modal().GetChildren().empty());
  for (const auto& request : {waiting, upper, lower, refused}) EXPECT_TRUE(request->IsCleanedUp());
  EXPECT_EQ(CurrentCharacter(), "Calls");
  EXPECT_TRUE(App().IsInputEnabled());
  EXPECT_TRUE(Dialogs().IsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Listeners, DialogCancelTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "AnimatedOut" : "WithoutListeners"); });

// Closes another dialog when the one it listens to goes out.
struct ChainedExit {
  void Exit(DialogRequest*) { other->Exit(DialogExitType_Other); }
  DialogRequest* other;
};

TEST_F(DialogManagerTest, ACancelReachesEveryDialogThoughAListenerClosesOneOnTheWay) {
  const boost::intrusive_ptr<DialogRequest> lowest = Shown(u"Velora://ask.dialog");
  const boost::intrusive_ptr<DialogRequest> middle = Shown(u"Velora://menu.dialog");
  const boost::intrusive_ptr<DialogRequest> top = Shown(u"Velora://Phone\\Calls\\end.call.dialog");
  ChainedExit chained{middle.get()};
  top->OnExit.Connect(&chained, &ChainedExit::Exit);

  Dialogs().CancelCurrentRequests();
  EXPECT_EQ(top->GetResult().ExitType, DialogExitType_Cancel);
  EXPECT_EQ(middle->GetResult().ExitType, DialogExitType_Other);
  EXPECT_EQ(lowest->GetResult().ExitType, DialogExitType_Cancel);
  EXPECT_FALSE(Dialogs().CurrentlyShowingDialog());
  Frames(kSettle);
  EXPECT_TRUE(Modal().GetChildren().empty());
  // Not a navigation: dialogs stay on, and input is back once they are gone.
  EXPECT_TRUE(App().IsInputEnabled());
}

// A request that never came in goes out with its exit type and touches
// neither input nor the soft keys.
struct NeverShownCase {
  const char* label;
  const char16_t* url;
  bool dialogsEnabled;
  bool exitFirst;  // Exit (Other) before Show
  int32_t exitType;
  int32_t logLevel;
  const char* logLine;
};

class NeverShownTest : public DialogManagerTest, public ::testing::WithParamInterface<NeverShownCase> {};

TEST_P(NeverShownTest, ARequestThatNeverCameInLeavesInputAndSoftkeysAlone) {
  const NeverShownCase& sample = GetParam();
  App().AllowInputProcessing(false);
  Dialogs().SetEnabled(sample.dialogsEnabled);
  const boost::intrusive_ptr<DialogRequest> request = Request(sample.url);
  if (sample.exitFirst) request->Exit(DialogExitType_Other);
  request->Show();

  EXPECT_FALSE(request->WasShown());
  EXPECT_EQ(request->GetResult().ExitType, sample.exitType);
  EXPECT_EQ(
      listener_.calls,
      std::vector<std::string>{"exit " + Listener::Package(request.get()) + " " + std::to_string(sample.exitType)});
  EXPECT_TRUE(log_->ContainsAt(sample.logLevel, sample.logLine)) << ::testing::PrintToString(log_->Lines());
  Frames(kSettle);
  EXPECT_TRUE(request->IsCleanedUp());
  EXPECT_TRUE(log_->Contains("navigation: Cleaning up a dialog that was never shown"));
  EXPECT_FALSE(App().IsInputEnabled());
  EXPECT_EQ(App().SavedSoftkeyCount(), 0u);
  EXPECT_TRUE(Modal().GetChildren().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, NeverShownTest,
    ::testing::Values(NeverShownCase{"DialogsOff",
                                     u"Velora://ask.dialog",
                                     false,
                                     false,
                                     DialogExitType_Cancel,
                                     Velora::Log::Level::kTrace,
                                     "navigation: Got a request to show a dialog while dialogs are disabled"},
                      NeverShownCase{"NoDialogItem",
                                     u"Velora://bare.dialog",
                                     true,
                                     false,
                                     DialogExitType_Cancel,
                                     Velora::Log::Level::kError,
                                     "navigation: A dialog without a component \"dialogItem\" cannot be shown: "
                                     "Velora://bare.dialog"},
                      NeverShownCase{"ExitedBeforeShow",
                                     u"Velora://ask.dialog",
                                     true,
                                     true,
                                     DialogExitType_Other,
                                     Velora::Log::Level::kTrace,
                                     "navigation: Got a dialog exit request"}),
    [](const ::testing::TestParamInfo<NeverShownCase>& info) { return std::string(info.param.label); });

TEST_F(DialogManagerTest, ADialogClosedBeforeItsFirstFrameIsNotAnnouncedAfterwards) {
  const boost::intrusive_ptr<DialogRequest> early = Request(u"Velora://ask.dialog");
  early->Show();
  early->Exit(DialogExitType_Cancel);
  Frames(kSettle);
  EXPECT_TRUE(early->IsCleanedUp());
  EXPECT_EQ(listener_.calls, std::vector<std::string>{"exit Ask 1"});

  const boost::intrusive_ptr<DialogRequest> next = Shown(u"Velora://menu.dialog");
  next->Exit(DialogExitType_OK);
  EXPECT_EQ(listener_.calls, (std::vector<std::string>{"exit Ask 1", "top in", "top out", "exit Menu 0"}));
}

TEST_F(DialogManagerTest, ACleanUpWhileDialogsAreOffLeavesInputToThePage) {
  const boost::intrusive_ptr<DialogRequest> request = Shown(u"Velora://ask.dialog");
  request->Exit(DialogExitType_OK);
  Dialogs().SetEnabled(false);
  Frames(kSettle);
  EXPECT_TRUE(request->IsCleanedUp());
  EXPECT_FALSE(App().IsInputEnabled());
}

TEST_F(DialogManagerTest, OnlyASimpleDialogHasATree) {
  const boost::intrusive_ptr<DialogRequest> menu = Request(u"Velora://menu.dialog");
  const Velora::DialogItem* root = Dialogs().GetDialogTree(menu->GetDialog());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Utf8(root->GetName()), "root");
  EXPECT_EQ(Utf8(root->GetLocalizedTitle()), "Home");
  ASSERT_TRUE(root->GetHasChildren());
  ASSERT_EQ(root->GetChildren()->GetCount(), 2u);
  EXPECT_EQ(Utf8(root->GetChildren()->GetItem(1)->GetName()), "b");
  EXPECT_FALSE(root->GetChildren()->GetItem(1)->GetHasChildren());
  EXPECT_EQ(root->GetChildren()->GetItem(2), nullptr);

  const boost::intrusive_ptr<DialogRequest> ask = Request(u"Velora://ask.dialog");
  try {
    Dialogs().GetDialogTree(ask->GetDialog());
    ADD_FAILURE() << "a tree for a custom dialog";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Dialog passed is not a SimpleDialog.");
  }
}

TEST(DialogManagerWithoutMovieTest, WithoutTheModalDockNoRequestIsMade) {
  Velora::DialogManager manager;
  auto group = std::make_unique<Velora::DialogGroup>();
  group->AddChild(Velora::ConfigKind_Dialog, u"ask.dialog", std::make_unique<Velora::Dialog>());
  manager.AddChild(Velora::ConfigKind_DialogGroup, u"Root", std::move(group));
  try {
    manager.GetDialog(zentrix::URL(u"Velora://ask.dialog"));
    ADD_FAILURE() << "a request without a dock";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "DialogManager::GetDialogDock could not find the nuvex group ModalDock");
  }
  EXPECT_FALSE(manager.CurrentlyShowingDialog());
}

}  // namespace
