// The ring tones as scripts see them, on a device with ring folders.
#include <gtest/gtest.h>

#include <string>

#include "platform/ce/files/journal.h"
#include "tests/services/machine_status/swig/script_module_fixture.h"

namespace {

// Three files containing "RIFF" are written before the manager lists them: two in the ring folder
// and one in My Ringtones. `all` is then available to every test.
class RingtoneScriptTest : public velora::testing::MachineStatusScriptTest {
 protected:
  void SetUp() override {
    MachineStatusScriptTest::SetUp();
    for (const char16_t* file : {u"\\Windows\\Rings\\Bell.wav",
                                 u"\\Windows\\Rings\\Chime.wav",
                                 u"\\My Documents\\My Ringtones\\Marimba.wav"}) {
      velora::testing::WriteHostFileBytes(file, "RIFF");
    }
    script_.Run("tones = RingToneManager() all = tones:GetAllRingtones()");
  }
};

// DisplayName is the file name without folder or extension. The index 1.5 is floored to 1.
TEST_F(RingtoneScriptTest, TheListHoldsEachSoundFileOfTheDevice) {
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"all:GetCount()", "3"},
      {"all:GetItem(0).DisplayName", "Bell"},
      {"all:GetItem(1.5).FilePath", "\\Windows\\Rings\\Chime.wav"},
      {"all:GetItem(2).DisplayName", "Marimba"},
      {"swig_type(all)", "Velora::Services::Ringtones::RingToneCollection *"},
  };
  for (const auto& [expression, value] : cases) EXPECT_EQ(script_.Eval(expression), value) << expression;
  // Index 3 is one past the three tones and fails with the text "vector".
  EXPECT_EQ(script_.Failure("all:GetItem(3)"), "vector");
}

TEST_F(RingtoneScriptTest, AGeneratorServesTheTonesOfItsList) {
  // The generator keeps its collection after the script drops `all` and collects, so GetData still
  // reaches the third tone.
  script_.Run("generator = LibraryGeneratorRingTone(all, nil, '', -1) all = nil collectgarbage()");
  EXPECT_EQ(script_.Eval("generator:GetData(2).DisplayName"), "Marimba");
  EXPECT_EQ(script_.Eval("generator.Collection:GetCount()"), "3");
  EXPECT_EQ(script_.Eval("swig_type(generator.Collection)"),
            "ICollection<Velora::Services::Ringtones::RingTone > *");
}

TEST_F(RingtoneScriptTest, ATakenToneKeepsItsListAlive) {
  // The tone taken from the list still reads its path after the list is dropped and collected
  // twice.
  script_.Run("first = all:GetItem(0) all = nil collectgarbage() collectgarbage()");
  EXPECT_EQ(script_.Eval("first.FilePath"), "\\Windows\\Rings\\Bell.wav");
}

TEST_F(RingtoneScriptTest, ASecondPreviewClosesTheFirst) {
  script_.Run("tones:PlayRingtone(all:GetItem(0)) tones:PlayRingtone(all:GetItem(2))");
  // Starting the second preview first closes the first file and stops all sound. Only then is the
  // second file opened and played.
  EXPECT_EQ(ce::ReadJournalLines(),
            (std::vector<std::string>{"sound open \\Windows\\Rings\\Bell.wav",
                                      "sound play \\Windows\\Rings\\Bell.wav",
                                      "sound close \\Windows\\Rings\\Bell.wav",
                                      "sound stop all",
                                      "sound open \\My Documents\\My Ringtones\\Marimba.wav",
                                      "sound play \\My Documents\\My Ringtones\\Marimba.wav"}));
}

TEST_F(RingtoneScriptTest, StoppingWithNothingOpenOnlyLogsThatItIsDone) {
  // Clearing discards the messages logged during SetUp, so only the stop call's own log lines are
  // compared.
  log_.Clear();
  script_.Run("tones:StopPlayingRingtone()");
  EXPECT_EQ(log_.Lines(),
            (std::vector<velora::testing::LogLine>{
                {Velora::Log::Level::kTrace, u"veloramain", u"Ringtones: Done StopPlayingRingtone\n"}}));
  // With nothing open, stopping writes no journal line at all.
  EXPECT_EQ(ce::ReadJournalLines(), std::vector<std::string>{});
}

// Two reads of the current tone give different objects with the same path. The long path is one
// backslash plus 299 'a's, 300 characters in all. It is refused, so Chime stays current.
TEST_F(RingtoneScriptTest, TheCurrentToneIsANewObjectAtEachReadAndALongPathIsRefused) {
  script_.Run(
      "tones.CurrentRingtone = all:GetItem(1)\n"
      "first = tones.CurrentRingtone second = tones:GetCurrentRingtone()\n"
      "long = RingTone() long.FilePath = '\\\\' .. string.rep('a', 299)\n"
      "tones:SetCurrentRingtone(long)");
  EXPECT_EQ(script_.Eval("swig_equals(first, second)"), "false");
  EXPECT_EQ(script_.Eval("first.FilePath == second.FilePath and first.FilePath"), "\\Windows\\Rings\\Chime.wav");
  EXPECT_EQ(script_.Eval("tones.CurrentRingtone.FilePath"), "\\Windows\\Rings\\Chime.wav");
  EXPECT_EQ(script_.Eval("tones.CurrentRingtone.DisplayName"), "Chime");
  // A fresh RingTone has an empty name and an empty path.
  EXPECT_EQ(script_.Eval("RingTone().DisplayName .. '|' .. RingTone().FilePath"), "|");
}

}  // namespace
