// The libraries of host playback are opened when the first sound is played
// on the host: both must be usable, or neither stays loaded and one debug
// line says which could not be.
#include "platform/shell/host_sound_functions.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"

namespace shell {
namespace {

TEST(HostSoundFunctionsTest, TheSystemsLibrariesHaveEveryFunctionPlaybackCalls) {
  ce::DebugOutputCapture capture(true);
  EXPECT_NE(LoadHostSoundFunctions(kSndfileLibrary, kAlsaLibrary), nullptr) << ce::Utf16ToUtf8(capture.Text());
  EXPECT_EQ(capture.Text(), u"");
}

struct UnusableSoundLibraries {
  const char* sndfile;
  const char* alsa;
  const char* named;   // the library the line names
  const char* reason;  // part of the loader's words
};

class UnusableSoundLibrariesTest : public ::testing::TestWithParam<UnusableSoundLibraries> {};

TEST_P(UnusableSoundLibrariesTest, AreRefusedWithOneDebugLine) {
  ce::DebugOutputCapture capture(true);
  EXPECT_EQ(LoadHostSoundFunctions(GetParam().sndfile, GetParam().alsa), nullptr);
  const std::string text = ce::Utf16ToUtf8(capture.Text());
  EXPECT_TRUE(text.starts_with(std::string("Sound: cannot load ") + GetParam().named + ": ")) << text;
  EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableSoundLibrariesTest,
    ::testing::Values(UnusableSoundLibraries{"libvelora-no-such-sndfile.so.1",
                                             kAlsaLibrary,
                                             "libvelora-no-such-sndfile.so.1",
                                             "cannot open"},
                      UnusableSoundLibraries{"libz.so.1", kAlsaLibrary, "libz.so.1", "sf_open"},
                      UnusableSoundLibraries{
                          kSndfileLibrary, "libvelora-no-such-alsa.so.2", "libvelora-no-such-alsa.so.2", "cannot open"},
                      UnusableSoundLibraries{kSndfileLibrary, "libz.so.1", "libz.so.1", "snd_lib_error_set_handler"}));

}  // namespace
}  // namespace shell
