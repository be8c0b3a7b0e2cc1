/*
 * Checks that each phone::StartSimManager call appends one launch line to the journal after what
 * is already there. A line written earlier plus two starts give three lines, in that order.
 */
#include "platform/phone/sim_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "tests/support/device_fixture.h"

namespace {

using SimManagerTest = velora::testing::DeviceTest;
using Lines = std::vector<std::string>;

TEST_F(SimManagerTest, EachStartIsOneJournalLineAfterWhatWasThere) {
  ASSERT_TRUE(ce::AppendJournalLine(u"earlier"));
  ASSERT_TRUE(phone::StartSimManager());
  ASSERT_TRUE(phone::StartSimManager());
  EXPECT_EQ(ce::ReadJournalLines(),
            (Lines{"earlier", "launch \\Windows\\simmanager.exe", "launch \\Windows\\simmanager.exe"}));
}

}  // namespace
