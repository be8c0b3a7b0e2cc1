// The two library readers on a faked clock: what each tick asks the fake
// libraries, what the item becomes, and how the tick period follows the
// scrolling speed and the "Timer" setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operators/ticker/rss_reader_api.h"
#include "operators/ticker/rss_reader_api_kwl.h"
#include "operators/ticker/rss_reader_base.h"
#include "platform/ce/time/clock.h"
#include "tests/operators/ticker/ticker_fixture.h"

namespace {

using Zeq::Services::RSSReader::RSSReader_API;
using Zeq::Services::RSSReader::RSSReader_API_KWL;
using Zeq::Services::RSSReader::RSSReaderBase;

// Fills fake library A and fake library B with one item each, so that every test starts from the
// same answers.
class LibraryReaderTest : public velora::testing::TickerTest {
 protected:
  void SetUp() override {
    TickerTest::SetUp();
    SetText(kFakeA, u"Title", u"Headline");
    SetText(kFakeA, u"Text", u"Scrolling text");
    SetText(kFakeA, u"Image", u"\\My Documents\\a.png");
    SetText(kFakeB, u"Title", u"Feed");
    SetText(kFakeB, u"Text", u"Top <b>story</b> now");
    SetText(kFakeB, u"Other", u"12:00");
    SetText(kFakeB, u"Image", u"\\My Documents\\b.png");
  }
  // Moves the clock on and handles the ticks and dispatcher calls it made.
  void Pass(DWORD milliseconds) {
    // The clock moves first, so the ticks that fall due in that time are among the waiting calls
    // pumped next.
    clock_.Advance(milliseconds);
    PumpWaiting();
  }

  // The fake clock starts at 1000 ms.
  ce::FakeClock clock_{1000};
};

// The tick period is the scroll time plus 2: an answer of 30 scrolls for 4 seconds and ticks every
// 6, and an answer of 0 or less counts as 100.
TEST_F(LibraryReaderTest, TheSpeedSetsTheScrollTimeAndTheNextTick) {
  AddCompanion("ticker-a");
  const struct {
    int32_t answered;
    int32_t speed;
    int32_t scrollTime;
    int32_t tick;
  } cases[] = {{100, 100, 1, 3}, {30, 30, 4, 6}, {250, 250, 1, 3}, {0, 100, 1, 3}, {-30, 100, 1, 3}};
  for (const auto& c : cases) {
    SetNumber(kFakeA, u"Speed", static_cast<DWORD>(c.answered));
    // A new reader for each case, so each speed is read by its own Init and Start.
    RSSReaderBase<RSSReader_API> reader;
    Listener listener;
    reader.onMessageInfoChange.Connect(&listener, &Listener::Heard);
    ASSERT_TRUE(reader.Init());
    reader.Start();
    // Library A delivers its first item during Start, with no tick needed.
    ASSERT_EQ(listener.heard, 1) << c.answered << ": the first item comes at Start";
    EXPECT_EQ(listener.last, &reader.Info());
    EXPECT_EQ(reader.Info().nScrollSpeed, c.speed) << c.answered;
    EXPECT_EQ(reader.Info().iScrollTime, c.scrollTime) << c.answered;
    EXPECT_EQ(reader.Reader().TickPeriod(), c.tick) << c.answered;
    reader.Stop();
  }
}

TEST_F(LibraryReaderTest, LibraryAsItemFillsTheInfoAndItsLaunchTextGoesBack) {
  AddCompanion("ticker-a");
  SetNumber(kFakeA, u"Red", 1);
  RSSReaderBase<RSSReader_API> reader;
  ASSERT_TRUE(reader.Init());
  reader.Start();
  EXPECT_EQ(Text(reader.Info().strTitle), u"Headline");
  EXPECT_EQ(Text(reader.Info().strDescription), u"Scrolling text");
  EXPECT_EQ(Text(reader.Info().strImagePath), u"\\My Documents\\a.png");
  EXPECT_EQ(Text(reader.Info().strOtherInfo), u"");
  EXPECT_EQ(reader.Info().IsRed, 1);
  reader.Launch();
  // With "None" set, fake A answers the next tick with no item.
  SetNumber(kFakeA, u"None", 1);
  Pass(3000);
  EXPECT_EQ(Text(reader.Info().strTitle), u"Headline") << "no item leaves the info as it was";
  reader.Launch();
  // The first launch carries the title; the second carries none, because the last entry gave no
  // item even though the info still shows the old title.
  EXPECT_EQ(Journal("companion ticker-a"),
            (std::vector<std::string>{"companion ticker-a entry",
                                      "companion ticker-a speed",
                                      "companion ticker-a launch Headline",
                                      "companion ticker-a entry",
                                      "companion ticker-a launch"}));
}

// The title and picture areas hold 255 units and the description area holds 1024; longer texts are
// cut there.
TEST_F(LibraryReaderTest, TextsLongerThanTheirAreasAreCutAtTheAreasEnd) {
  AddCompanion("ticker-a");
  AddCompanion("ticker-b");
  SetText(kFakeA, u"Title", std::u16string(300, u'x').c_str());
  SetText(kFakeA, u"Text", std::u16string(1500, u'y').c_str());
  SetText(kFakeB, u"Title", std::u16string(300, u'z').c_str());
  SetText(kFakeB, u"Image", std::u16string(300, u'w').c_str());
  RSSReaderBase<RSSReader_API> a;
  ASSERT_TRUE(a.Init());
  a.Start();
  EXPECT_EQ(Text(a.Info().strTitle), std::u16string(255, u'x'));
  EXPECT_EQ(Text(a.Info().strDescription), std::u16string(1024, u'y'));
  RSSReaderBase<RSSReader_API_KWL> b;
  ASSERT_TRUE(b.Init());
  b.Start();
  // Library B's item only comes on its first tick, 3000 ms after Start.
  Pass(3000);
  EXPECT_EQ(Text(b.Info().strTitle), std::u16string(255, u'z'));
  EXPECT_EQ(Text(b.Info().strImagePath), std::u16string(255, u'w'));
}

// Library B gives nothing at Start, delivers at the first 3-second tick with the markup taken out
// of the text, and sets no scroll speed.
TEST_F(LibraryReaderTest, LibraryBsFirstItemComesOneTickAfterStart) {
  AddCompanion("ticker-b");
  RSSReaderBase<RSSReader_API_KWL> reader;
  Listener listener;
  reader.onMessageInfoChange.Connect(&listener, &Listener::Heard);
  ASSERT_TRUE(reader.Init());
  reader.Start();
  Pass(2999);
  EXPECT_EQ(listener.heard, 0);
  Pass(1);
  ASSERT_EQ(listener.heard, 1);
  EXPECT_EQ(Text(reader.Info().strTitle), u"Feed");
  EXPECT_EQ(Text(reader.Info().strDescription), u"Top story now");
  EXPECT_EQ(Text(reader.Info().strOtherInfo), u"12:00");
  EXPECT_EQ(Text(reader.Info().strImagePath), u"\\My Documents\\b.png");
  EXPECT_EQ(reader.Info().nScrollSpeed, 0) << "library B sets no speed";
  EXPECT_EQ(reader.Reader().TickPeriod(), 3);
  reader.Launch();
  // With no item, B's next tick calls no listener; each launch shows up as a "detail" line, 1
  // while there was an item and 0 after.
  SetNumber(kFakeB, u"None", 1);
  Pass(3000);
  EXPECT_EQ(listener.heard, 1);
  reader.Launch();
  EXPECT_EQ(Journal("companion ticker-b"),
            (std::vector<std::string>{"companion ticker-b entry",
                                      "companion ticker-b detail 1",
                                      "companion ticker-b entry",
                                      "companion ticker-b detail 0"}));
}

// Before Init, A ticks every 2 and B every 3; Init puts both on the Timer setting, and the next
// item replaces it, A's at Start and B's only at its first tick 10000 ms later.
TEST_F(LibraryReaderTest, TheTimerSettingSetsTheTickUntilTheNextItemDoes) {
  AddCompanion("ticker-a");
  AddCompanion("ticker-b");
  SetSetting(u"Timer", 10);
  RSSReaderBase<RSSReader_API> a;
  RSSReaderBase<RSSReader_API_KWL> b;
  Listener heardB;
  b.onMessageInfoChange.Connect(&heardB, &Listener::Heard);
  EXPECT_EQ(a.Reader().TickPeriod(), 2);
  EXPECT_EQ(b.Reader().TickPeriod(), 3);
  ASSERT_TRUE(a.Init());
  ASSERT_TRUE(b.Init());
  EXPECT_EQ(a.Reader().TickPeriod(), 10);
  EXPECT_EQ(b.Reader().TickPeriod(), 10);
  a.Start();
  EXPECT_EQ(a.Reader().TickPeriod(), 3) << "the item's scroll time and pause replace it";
  b.Start();
  Pass(9999);
  EXPECT_EQ(heardB.heard, 0);
  Pass(1);
  EXPECT_EQ(heardB.heard, 1);
  // A change while the readers run sets the period again; 0 is no period.
  const struct {
    DWORD stored;
    int32_t period;
  } changes[] = {{20, 20}, {0, 20}, {40000, 32767}};
  for (const auto& [stored, period] : changes) {
    SetSetting(u"Timer", stored);
    // The change reaches the readers as a report; wait for it, then handle the calls it queued.
    WaitForReportsSoFar();
    PumpWaiting();
    EXPECT_EQ(b.Reader().TickPeriod(), period) << stored;
  }
}

// With a Timer of 0, A keeps its period of 2 and is still ticking after Init.
TEST_F(LibraryReaderTest, ATimerOfZeroIsIgnored) {
  AddCompanion("ticker-a");
  SetSetting(u"Timer", 0);
  RSSReaderBase<RSSReader_API> reader;
  ASSERT_TRUE(reader.Init());
  EXPECT_EQ(reader.Reader().TickPeriod(), 2);
  EXPECT_TRUE(reader.Reader().IsTicking());
}

// Init fails while the companions are absent, and adding them afterwards does not help: across two
// rounds of 10 s, Start and Launch still do nothing.
TEST_F(LibraryReaderTest, WithoutASuccessfulInitStartAndLaunchDoNothing) {
  RSSReaderBase<RSSReader_API> a;
  RSSReaderBase<RSSReader_API_KWL> b;
  Listener listener;
  a.onMessageInfoChange.Connect(&listener, &Listener::Heard);
  b.onMessageInfoChange.Connect(&listener, &Listener::Heard);
  EXPECT_FALSE(a.Init()) << "no library on the device";
  EXPECT_FALSE(b.Init());
  AddCompanion("ticker-a");
  AddCompanion("ticker-b");
  for (int round = 0; round < 2; ++round) {
    a.Start();
    b.Start();
    a.Launch();
    b.Launch();
    Pass(10000);
  }
  EXPECT_EQ(listener.heard, 0);
  // No companion was asked anything.
  EXPECT_TRUE(Journal("companion ticker").empty());
}

// Stop ends the ticks; a later Start ticks again, so B's item comes 3000 ms after it.
TEST_F(LibraryReaderTest, AStoppedReaderHearsNothingUntilStartedAgain) {
  AddCompanion("ticker-b");
  RSSReaderBase<RSSReader_API_KWL> reader;
  Listener listener;
  reader.onMessageInfoChange.Connect(&listener, &Listener::Heard);
  ASSERT_TRUE(reader.Init());
  reader.Start();
  reader.Stop();
  EXPECT_FALSE(reader.Reader().IsTicking());
  Pass(10000);
  EXPECT_EQ(listener.heard, 0);
  reader.Start();
  Pass(3000);
  EXPECT_EQ(listener.heard, 1);
}

}  // namespace
