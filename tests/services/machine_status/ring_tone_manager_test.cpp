// The ring tones: what the list offers, the current tone, and the preview as
// the journal and the "veloramain" channel show it.
#include "services/machine_status/ringtones/ring_tone_manager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "services/machine_status/ringtones/ringtones_log.h"
#include "tests/support/device_fixture.h"
#include "tests/support/foundation/log_capture.h"

namespace {

using Velora::Services::Ringtones::RingTone;
using Velora::Services::Ringtones::RingToneManager;
using velora::testing::LogLine;
using Lines = std::vector<std::string>;

constexpr char16_t kBell[] = u"\\Windows\\Rings\\Bell.wav";
constexpr char16_t kChime[] = u"\\Windows\\Rings\\Chime.wav";

class RingToneManagerTest : public velora::testing::DeviceTest {
 protected:
  // RingtonesLog writes to the capture's veloramain channel during each test. TearDown resets it
  // to nullptr, so the logger never points at a capture that no longer exists.
  void SetUp() override { Velora::Services::Ringtones::RingtonesLog().Set(log_.Channel(u"veloramain")); }
  void TearDown() override { Velora::Services::Ringtones::RingtonesLog().Set(nullptr); }

  // Every tone is named "tone", so only the path tells two tones apart.
  static RingTone Tone(const char16_t* path) { return {Velora::string(u"tone"), Velora::string(path)}; }

  // The texts logged so far, all at the trace level but those listed apart.
  std::vector<std::u16string> Logged(int32_t level = Velora::Log::Level::kTrace) {
    // Lines on any other channel fail the test. Lines at other levels are left out of the result.
    std::vector<std::u16string> texts;
    for (const LogLine& line : log_.Lines()) {
      EXPECT_EQ(line.channel, u"veloramain");
      if (line.level == level) texts.push_back(line.text);
    }
    return texts;
  }

  velora::testing::LogCapture log_;
};

TEST_F(RingToneManagerTest, TheListHoldsTheSoundFilesOnTheDeviceAndNothingElse) {
  const struct {
    const char* what;
    std::vector<std::u16string> files;
    std::vector<std::u16string> names;
  } cases[] = {
      {"no ring folders", {}, {}},
      {"two folders and a text file",
       {kChime, kBell, u"\\Windows\\Rings\\notes.txt", u"\\My Documents\\My Ringtones\\Marimba.mid"},
       {u"Bell", u"Chime", u"Marimba"}},
  };
  // The cases run in order within one test, so the files written for the second case sit on top of
  // the empty first case. The names drop folder and extension and come out alphabetically (Bell,
  // Chime, Marimba), not in the order written, and notes.txt is left out.
  for (const auto& [what, files, names] : cases) {
    for (const std::u16string& file : files) velora::testing::WriteHostFileBytes(file, "RIFF");
    RingToneManager manager;
    const auto tones = manager.GetAllRingtones();
    ASSERT_EQ(tones->GetCount(), names.size()) << what;
    for (uint32_t i = 0; i < names.size(); ++i) EXPECT_EQ(tones->GetItem(i)->DisplayName.view(), names[i]) << what;
    // GetItem with an index equal to the count throws out_of_range, so the list has no item past
    // its end.
    EXPECT_THROW(tones->GetItem(tones->GetCount()), std::out_of_range) << what;
  }
}

TEST_F(RingToneManagerTest, ASecondPreviewClosesTheFirstBeforeItOpens) {
  velora::testing::WriteHostFileBytes(kBell, "RIFF");
  velora::testing::WriteHostFileBytes(kChime, "RIFF");
  RingToneManager manager;
  manager.PlayRingtone(Tone(kBell));
  manager.PlayRingtone(Tone(kChime));
  // Playing Chime first closes Bell and stops all sounds, and only then opens Chime.
  EXPECT_EQ(ce::ReadJournalLines(),
            (Lines{"sound open \\Windows\\Rings\\Bell.wav",
                   "sound play \\Windows\\Rings\\Bell.wav",
                   "sound close \\Windows\\Rings\\Bell.wav",
                   "sound stop all",
                   "sound open \\Windows\\Rings\\Chime.wav",
                   "sound play \\Windows\\Rings\\Chime.wav"}));
  const std::u16string playing = u"Ringtones: Playing \\Windows\\Rings\\Chime.wav\n";
  // Each play logs its "Playing" line before anything else. The close and stop of the first tone
  // are logged after Chime's "Playing" line and before Chime is opened.
  EXPECT_EQ(Logged(),
            (std::vector<std::u16string>{u"Ringtones: Playing \\Windows\\Rings\\Bell.wav\n",
                                         u"Ringtones: SndOpen\n",
                                         u"Ringtones: SndPlayAsync\n",
                                         u"Ringtones: Done PlayRington\n",
                                         playing,
                                         u"Ringtones: SndClose\n",
                                         u"Ringtones: SndStop\n",
                                         u"Ringtones: Done StopPlayingRingtone\n",
                                         u"Ringtones: SndOpen\n",
                                         u"Ringtones: SndPlayAsync\n",
                                         u"Ringtones: Done PlayRington\n"}));
}

TEST_F(RingToneManagerTest, StoppingWithNothingOpenOnlySaysItIsDone) {
  velora::testing::WriteHostFileBytes(kBell, "RIFF");
  RingToneManager manager;
  const struct {
    const char* what;
    void (*before)(RingToneManager&);
  } cases[] = {
      {"never played", [](RingToneManager&) {}},
      {"a file that cannot be opened", [](RingToneManager& m) { m.PlayRingtone(Tone(u"\\Windows\\Rings\\Gone.wav")); }},
      {"stopped already",
       [](RingToneManager& m) {
         m.PlayRingtone(Tone(kBell));
         m.StopPlayingRingtone();
       }},
  };
  // All cases share one manager and run in order. Counting the journal after before() means only
  // lines written by this stop are compared.
  for (const auto& [what, before] : cases) {
    before(manager);
    const size_t journalled = ce::ReadJournalLines()->size();
    log_.Clear();
    manager.StopPlayingRingtone();
    EXPECT_EQ(Logged(), std::vector<std::u16string>{u"Ringtones: Done StopPlayingRingtone\n"}) << what;
    EXPECT_EQ(ce::ReadJournalLines()->size(), journalled) << what;
  }
}

TEST_F(RingToneManagerTest, DestroyingTheManagerEndsItsPreview) {
  velora::testing::WriteHostFileBytes(kBell, "RIFF");
  {
    RingToneManager manager;
    manager.PlayRingtone(Tone(kBell));
  }
  const Lines lines = *ce::ReadJournalLines();
  // The four lines are open, play, close and stop all, so the destructor did the same close and
  // stop as a second play.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], "sound close \\Windows\\Rings\\Bell.wav");
  EXPECT_EQ(lines[3], "sound stop all");
}

TEST_F(RingToneManagerTest, APathTooLongForThePhonesRecordIsRefusedAndTheToneStays) {
  RingToneManager manager;
  manager.SetCurrentRingtone(Tone(kBell));
  ASSERT_EQ(manager.GetCurrentRingtone().FilePath.view(), kBell);
  const struct {
    size_t units;
    bool taken;
  } cases[] = {{259, true}, {260, false}, {300, false}};
  for (const auto& [units, taken] : cases) {
    // Bell is set again in each round, so a refused path must leave Bell in place, not the path
    // from the round before.
    manager.SetCurrentRingtone(Tone(kBell));
    log_.Clear();
    const std::u16string path = u"\\" + std::u16string(units - 1, u'a');
    manager.SetCurrentRingtone(Tone(path.c_str()));
    EXPECT_EQ(manager.GetCurrentRingtone().FilePath.view(), taken ? path : std::u16string(kBell)) << units;
    EXPECT_EQ(Logged(Velora::Log::Level::kError).size(), taken ? 0u : 1u) << units;
  }
}

TEST_F(RingToneManagerTest, EachReadOfTheCurrentToneIsLogged) {
  RingToneManager manager;
  manager.SetCurrentRingtone(Tone(kChime));
  log_.Clear();
  const RingTone first = manager.GetCurrentRingtone();
  const RingTone second = manager.GetCurrentRingtone();
  EXPECT_EQ(first.FilePath.view(), kChime);
  EXPECT_EQ(second.FilePath.view(), kChime);
  // Both reads log the trace line, one line for each call.
  EXPECT_EQ(Logged(), (std::vector<std::u16string>(2, u"Ringtones: GetCurrentRingtone\n")));
}

}  // namespace
