// The carousel with the favourites program's fake and the device tool as a
// tester uses them: each in its own process.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "operators/favourites/favourites_companion.h"
#include "operators/favourites/zeq_my_kindred.h"
#include "tests/operators/favourites/favourites_fixture.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"

namespace {

namespace names = Velora::Operators::Names;
using Velora::Operator::RVN::MyKindred::ZeqMyKindred;

class FavouritesProgramTest : public velora::testing::FavouritesTest {
 protected:
  // Runs the device tool as its own process on this fixture's device directory. A non-zero exit
  // fails the test and prints the tool's error output. Being an ASSERT inside a void helper, it
  // returns only from the helper, so the test body goes on.
  void DeviceTool(const std::vector<std::string>& words) {
    const velora::testing::ProcessResult result =
        velora::testing::RunProgram(velora::testing::DeviceToolCommand(device_.path(), words));
    ASSERT_EQ(result.exitCode, 0) << result.err;
  }
  // Until the journal holds the line, which another process writes; false
  // after the test deadline.
  static bool AwaitJournal(const std::string& line) {
    // The deadline is taken once, before the first read, so the total wait is bounded however long
    // each read takes.
    const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
    for (;;) {
      // A journal that cannot be read counts as an empty one, so polling goes on instead of
      // failing at once.
      const auto lines = ce::ReadJournalLines().value_or(std::vector<std::string>{});
      if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Waits 10 ms between reads, so the other process gets time to write.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};

TEST_F(FavouritesProgramTest, TheDeviceToolsContactsReachTheCarouselAndItsActionsTheProgram) {
  // The tool writes slot 4, but the carousel is asked about position 1 throughout: position 1
  // shows slot 4.
  DeviceTool({"favourites", "set", "4", "Ann", "0123456742", "\\My Documents\\ann.jpg", "MissedCallCount=2"});
  // Ties the tool's position 1 to contact 17, whose missed-call sum of 2 is written next; opening
  // position 1 below moves that 2 into MissedCallsPrev.
  DeviceTool({"favourites", "position", "1", "17"});
  DeviceTool({"favourites", "sum", "17", "2"});
  Velora::Operator::RVN::MyKindred::RegisterFavouritesCompanion();
  // The favourites program must have a file on the host before any action asks for it to be
  // started.
  velora::testing::WriteHostFileBytes(names::kFavouritesProgram, "program");
  ZeqMyKindred carousel;
  EXPECT_EQ(carousel.GetContactName(1), u"Ann");
  EXPECT_EQ(carousel.GetContactImagePath(1), u"\\My Documents\\ann.jpg");
  EXPECT_EQ(carousel.GetMissedCallCount(1), 2);
  // A call on position 1 starts the program for slot 4 in another process, so its journal line is
  // awaited rather than read once.
  carousel.NotifyZorb4Service(1, Velora::Operator::RVN::MyKindred::Zorb4_MOP_CALL);
  EXPECT_TRUE(AwaitJournal("favourites\t-open 4 -mop:Call"));
  // Opening starts nothing and updates contact 17's registry values before it returns, so
  // MissedCallsPrev is checked straight away without waiting.
  carousel.NotifyZorb4Service(1, Velora::Operator::RVN::MyKindred::Zorb4_MOP_OPEN);
  EXPECT_EQ(Text(ContactKey(17), u"MissedCallsPrev"), u"2");
  // A touch makes the carousel read the slots again.
  int updates = 0;
  // Keeps a pointer to the test's counter, so each event fired through the carousel's connection
  // raises `updates`.
  struct Counter {
    int* count;
    void Heard(unsigned int) { ++*count; }
  } counter{&updates};
  carousel.OnZorb4Update.Connect(&counter, &Counter::Heard);
  // Only name and phone are given, replacing Ann in slot 4.
  DeviceTool({"favourites", "set", "4", "Bea", "555"});
  DeviceTool({"favourites", "touch"});
  // Handles at most 100 rounds of one post each, and stops at the first update.
  for (int i = 0; i < 100 && updates == 0; ++i) Pump(1);
  EXPECT_EQ(carousel.GetContactName(1), u"Bea");
  // `counter` is destroyed before `carousel`, since locals end in reverse order. Disconnecting
  // first leaves the event with no pointer to a dead object.
  carousel.OnZorb4Update.Disconnect(&counter, &Counter::Heard);
}

}  // namespace
