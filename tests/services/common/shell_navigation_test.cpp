// The way into the shell's navigation for the services below the shell: what
// the program gives is what opens the place, with the place and argument as
// the service gave them; before it gives one (or after it took it back), a
// place asked for is named on the debug channel and nothing is opened.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/journal.h"
#include "services/common/shell_navigation.h"
#include "tests/support/device_fixture.h"

namespace velora::testing {
namespace {

using Navigation = std::pair<int32_t, std::u16string>;
std::vector<Navigation> g_navigations;
void NoteNavigation(int32_t location, const Velora::string& argument) {
  g_navigations.emplace_back(location, std::u16string(argument.view()));
}

class ShellNavigationTest : public DeviceTest {
 protected:
  void SetUp() override { g_navigations.clear(); }
  void TearDown() override { Velora::Services::SetLocationNavigator(nullptr); }
};

TEST_F(ShellNavigationTest, WithoutTheShellsNavigationNothingOpensAndTheDebugChannelSaysSo) {
  ce::DebugOutputCapture debug(true);
  Velora::Services::NavigateToLocation(Velora::Services::ShellLocation_Opera, Velora::string(u"https://a.invalid/"));
  EXPECT_EQ(debug.Text(), u"Shell navigation: nothing opens location 28 (no shell service): https://a.invalid/\n");
  EXPECT_TRUE(ce::ReadJournalLines().value_or(std::vector<std::string>{}).empty());
}

TEST_F(ShellNavigationTest, TheGivenNavigationOpensThePlaceUntilItIsTakenBack) {
  Velora::Services::SetLocationNavigator(&NoteNavigation);
  Velora::Services::NavigateToLocation(Velora::Services::ShellLocation_Opera, Velora::string(u"--help"));
  EXPECT_EQ(g_navigations, (std::vector<Navigation>{{28, u"--help"}}));

  Velora::Services::SetLocationNavigator(nullptr);
  ce::DebugOutputCapture debug(true);
  Velora::Services::NavigateToLocation(Velora::Services::ShellLocation_Opera, Velora::string(u"x"));
  EXPECT_EQ(g_navigations.size(), 1u);
  EXPECT_NE(debug.Text().find(u"nothing opens location 28"), std::u16string::npos);
}

}  // namespace
}  // namespace velora::testing
