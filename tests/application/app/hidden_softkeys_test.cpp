// The soft keys a page showed when the window went away come back with the
// window, unless the page changed its keys or another page came meanwhile.
#include <string>

#include <gtest/gtest.h>

#include "application/pages/softkey.h"
#include "platform/shell/softkey_labels.h"
#include "tests/support/application/page_movie.h"

namespace {

using Velora::Softkey;

class HiddenSoftkeysTest : public velora::testing::PagesTest {
 protected:
  void SetUp() override {
    StartWithPages();
    ASSERT_TRUE(Nav().Navigate(u"Velora://Home.page"));
    Frames(10);
    App().SetWindowVisibility(true);
    App().SetLeftSoftkey(Softkey(u"Menu", LuaFunction()));
    App().SetRightSoftkey(Softkey(u"Back", LuaFunction()));
  }

  static std::string Labels() {
    const auto labels = shell::ReadSoftkeyLabels();
    if (!labels) return "none";
    return std::string(labels->left.begin(), labels->left.end()) + "|" +
           std::string(labels->right.begin(), labels->right.end());
  }
};

TEST_F(HiddenSoftkeysTest, KeysAPageSetWhileHiddenStayWhenTheWindowReturns) {
  App().SetWindowVisibility(false);
  App().SetLeftSoftkey(Softkey(u"Other", LuaFunction()));
  App().SetWindowVisibility(true);
  EXPECT_EQ(Labels(), "Other|Back");
}

// While the shell is away another program's keys are on the bar.
void AnotherProgramShowsItsKeys() { ASSERT_TRUE(shell::PublishSoftkeyLabels({u"Dial", u"End"})); }

TEST_F(HiddenSoftkeysTest, UnderTheSameTitleTheSavedKeysAreInstalledAgain) {
  App().SetWindowVisibility(false);
  AnotherProgramShowsItsKeys();
  App().SetWindowVisibility(true);
  EXPECT_EQ(Labels(), "Menu|Back");
}

TEST_F(HiddenSoftkeysTest, UnderAnotherTitleNothingIsInstalled) {
  App().SetWindowVisibility(false);
  AnotherProgramShowsItsKeys();
  Nav().SetTitle(u"Elsewhere");
  App().SetWindowVisibility(true);
  EXPECT_EQ(Labels(), "Dial|End");
}

}  // namespace
