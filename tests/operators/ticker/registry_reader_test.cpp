// The registry reader against the outside program's side, played by the test
// and by `velora-device ticker publish`: what each change of "Id" makes of
// the item, the switch it writes, and the program it starts.
#include "operators/ticker/rss_reader_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "operators/ticker/rss_reader_base.h"
#include "tests/operators/ticker/ticker_fixture.h"
#include "tests/support/message_pump.h"

namespace {

using Zeq::Services::RSSReader::RSSReader_Registry;
using Zeq::Services::RSSReader::RSSReaderBase;

// Points the launch setting at the watch program, then builds, connects and starts a registry
// reader for each test.
class RegistryReaderTest : public velora::testing::TickerTest {
 protected:
  void SetUp() override {
    TickerTest::SetUp();
    SetText(Velora::Operators::Names::kTickerWatchProgramKey, u"launch", Velora::Operators::Names::kTickerWatchProgram);
    // Made once the test's dispatcher is there, which its values need.
    reader_.emplace();
    reader_->onMessageInfoChange.Connect(&listener_, &Listener::Heard);
    ASSERT_TRUE(reader_->Init());
    reader_->Start();
  }
  void TearDown() override {
    // The reader is destroyed before the base fixture's teardown, while the dispatcher its values
    // use is still there.
    reader_.reset();
    TickerTest::TearDown();
  }
  // Writes the item's values as the outside program does, then changes "Id",
  // and handles the refresh that follows.
  void Publish(const std::u16string& title, const std::u16string& description, const std::u16string& dateTime,
               const std::u16string& channel) {
    SetSettingText(u"Title", title);
    SetSettingText(u"Description", description);
    SetSettingText(u"DateTime", dateTime);
    SetSettingText(u"Channel", channel);
    // "Id" is written last, after the values, so the refresh it sets off sees them all; each
    // publish adds one, so every call is a change.
    SetSetting(u"Id", ++id_);
    // The change comes as a report: wait for it, then handle the refresh it queued.
    WaitForReportsSoFar();
    PumpWaiting();
  }
  static DWORD Setting(const char16_t* name) {
    // Starts as 0xDEAD, so a value the read did not fill shows as neither 0 nor 1.
    DWORD value = 0xDEAD;
    RegistryGetDWORD(HKEY_CURRENT_USER, kSettings, name, &value);
    return value;
  }

  // Optional so that the reader can be built in SetUp, after the test's dispatcher exists.
  std::optional<RSSReaderBase<RSSReader_Registry>> reader_;
  Listener listener_;
  DWORD id_ = 0;
};

// Title and description are joined into the scrolling text, the channel becomes the title and the
// date and time the other info; with nothing to scroll no listener is called, but the info is
// still updated.
TEST_F(RegistryReaderTest, TitleAndDescriptionAreJoinedAndOnlyATextToScrollIsHeard) {
  const struct {
    const char* what;
    std::u16string title, description, dateTime, channel;
    bool heard;
    std::u16string shownTitle, shownDescription, shownOther;
  } cases[] = {
      {"one letter each", u"A", u"B", u"", u"", true, u"", u"AB", u""},
      {"both empty", u"", u"", u"", u"", false, u"", u"", u""},
      {"both empty beside a channel", u"", u"", u"9:00", u"News", false, u"News", u"", u"9:00"},
      {"description alone", u"", u"B", u"9:00", u"News", true, u"News", u"B", u"9:00"},
      {"title alone", u"T", u"", u"", u"", true, u"", u"T", u""},
  };
  for (const auto& c : cases) {
    const int before = listener_.heard;
    Publish(c.title, c.description, c.dateTime, c.channel);
    EXPECT_EQ(listener_.heard - before, c.heard ? 1 : 0) << c.what;
    EXPECT_EQ(Text(reader_->Info().strTitle), c.shownTitle) << c.what;
    EXPECT_EQ(Text(reader_->Info().strDescription), c.shownDescription) << c.what;
    EXPECT_EQ(Text(reader_->Info().strOtherInfo), c.shownOther) << c.what;
  }
}

// A picture path is kept only if its file exists on the device; a path that climbs out with ".."
// is shown empty.
TEST_F(RegistryReaderTest, APictureIsNamedOnlyWhenItsFileIsThere) {
  velora::testing::WriteHostFileBytes(u"\\My Documents\\there.png", "png");
  const struct {
    std::string image;
    std::u16string shown;
  } cases[] = {{"\\My Documents\\there.png", u"\\My Documents\\there.png"},
               {"\\My Documents\\missing.png", u""},
               {"\\..\\..\\etc\\passwd", u""}};
  for (const auto& c : cases) {
    // Published through the device tool, so the change arrives from outside the test and is pumped
    // for until the picture path matches.
    DeviceTool({"ticker", "publish", "--title", "T", "--image", c.image});
    WaitForReportsSoFar();
    ASSERT_TRUE(velora::testing::PumpUntil([&] { return Text(reader_->Info().strImagePath) == c.shown; })) << c.image;
  }
}

TEST_F(RegistryReaderTest, TheSwitchFollowsStartAndStop) {
  // The Start in SetUp wrote the switch as 1.
  EXPECT_EQ(Setting(u"Enable"), 1u);
  reader_->Stop();
  EXPECT_EQ(Setting(u"Enable"), 0u);
  const int before = listener_.heard;
  Publish(u"A", u"B", u"", u"");
  // After Stop, an Id change reaches no listener.
  EXPECT_EQ(listener_.heard, before) << "a stopped reader no longer follows Id";
  reader_->Start();
  EXPECT_EQ(Setting(u"Enable"), 1u);
  Publish(u"C", u"D", u"", u"");
  EXPECT_EQ(listener_.heard, before + 1);
  EXPECT_EQ(Text(reader_->Info().strDescription), u"CD");
}

// Init in SetUp started the program hidden, and Launch starts it again with the current Id.
TEST_F(RegistryReaderTest, TheProgramIsStartedHiddenByInitAndWithTheIdByLaunch) {
  SetSetting(u"Id", 42);
  reader_->Launch();
  EXPECT_EQ(
      Journal("launch"),
      (std::vector<std::string>{"launch \\Windows\\TickerWatch.exe hidden", "launch \\Windows\\TickerWatch.exe 42"}));
}

// The program path is changed after Init, so only Init's start remains in the journal.
TEST_F(RegistryReaderTest, AProgramPathOutsideTheDeviceIsNeverStarted) {
  SetText(Velora::Operators::Names::kTickerWatchProgramKey, u"launch", u"\\..\\..\\bin\\sh");
  reader_->Launch();
  EXPECT_EQ(Journal("launch"), (std::vector<std::string>{"launch \\Windows\\TickerWatch.exe hidden"}));
}

}  // namespace
