// NavigateTo starts the companion programs of each location, as the journal
// shows.
#include "operators/pellam/pellam_navigation.h"

#include <gtest/gtest.h>

#include "tests/operators/pellam/companion_fixture.h"

namespace {

using Velora::Operators::Pellam::Pellam;
using Velora::Operators::Pellam::PellamLocation;

class PellamNavigationTest : public velora::testing::PellamCompanionTest {};

TEST_F(PellamNavigationTest, EachLocationStartsItsProgramWithItsOwnCommandLineAndTheTextIsNotPassed) {
  const struct {
    int32_t location;
    std::vector<std::string> started;
  } cases[] = {
      {0, {"launch \\Application Data\\KOB_APP\\KOB_CALLPLAN.exe"}},
      {1, {"launch \\Application Data\\KOB_APP\\KOB_OPT.exe DEVSTAT"}},
      {2, {}},
      {3, {"launch fexplore.exe \\My Documents"}},
      {4, {}},
      {-1, {}},
  };
  for (const auto& [location, started] : cases) {
    // Lines already in the journal are counted, so only this call's launches are compared.
    const size_t before = Journal("launch").size();
    // "--text" appears in none of the expected lines. -1 is cast into the enum and, like 2 and 4,
    // starts nothing.
    Pellam::NavigateTo(static_cast<PellamLocation::Value>(location), Velora::string(u"--text"));
    const std::vector<std::string> all = Journal("launch");
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()), started) << location;
  }
}

}  // namespace
