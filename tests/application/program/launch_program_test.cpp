// Launching the configured shell, as separate processes on the sample phone.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/registry/registry.h"
#include "platform/ce/system_language.h"
#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProcessResult;
using velora::testing::ProgramTest;
using velora::testing::RunProgram;
using velora::testing::SceneShowing;

// The low byte of 0xE06D7363, the code that the dump's first line names below.
constexpr int kThrownStatus = 0x63;  // the low byte of a C++ exception's code
// Exit status for a main movie that fails its integrity test or is missing; a short movie that
// passes the test but cannot load ends with kThrownStatus instead.
constexpr int kDamagedMovieStatus = 3;

class LaunchTest : public ProgramTest {
 protected:
  // Lists the crash dumps the run left in ZeqLog, matched by the .dmp extension.
  std::vector<std::filesystem::path> Dumps() const {
    std::vector<std::filesystem::path> dumps;
    std::error_code absent;
    // With the error_code overload, a ZeqLog folder that does not exist yields an end iterator
    // instead of throwing, so it counts as no dumps.
    for (const auto& entry : std::filesystem::directory_iterator(device_.path() / "fs" / "ZeqLog", absent)) {
      if (entry.path().extension() == ".dmp") dumps.push_back(entry.path());
    }
    return dumps;
  }
};

TEST_F(LaunchTest, TheSamplePhoneShowsItsHomePageInTheGizmoDock) {
  ChildProcess shell(Velora());
  // No value means the home page's component never appeared in the scene, so the assertion prints
  // the shell's output.
  const auto scene = SceneShowing("component Pages/HomePage");
  ASSERT_TRUE(scene.has_value()) << shell.ErrorOutput();
  // The two-space indent places the home page inside the GizmoDock dock, not elsewhere in the
  // scene.
  EXPECT_NE(scene->find("dock GizmoDock\n  component Pages/HomePage visible=yes opacity=100"), std::string::npos)
      << *scene;
  EXPECT_NE(scene->find("locale en-us"), std::string::npos);
  // A separate velora-device process prints the same scene, so the dock must also be visible from
  // outside the shell.
  const ProcessResult printed =
      RunProgram({velora::testing::ProgramPath("velora-device"), "--device", device_.path().string(), "scene"});
  EXPECT_EQ(printed.exitCode, 0) << printed.err;
  EXPECT_NE(printed.out.find("dock GizmoDock\n  component Pages/HomePage"), std::string::npos) << printed.out;
  EXPECT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  // The shell treats SIGTERM as a normal end, so its exit status stays 0.
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

TEST_F(LaunchTest, TheLaunchQueriesTheFavouritesOnceAndKeepsThem) {
  ChildProcess shell(Velora());
  ASSERT_TRUE(shell.WaitForErrorOutput("+++--- GetFavorite(2)")) << shell.ErrorOutput();
  const std::string log = shell.ErrorOutput();
  // The trailing newline matches only the bare query line, never the "GetFavorite(2)" results that
  // follow it.
  const size_t query = log.find("+++--- GetFavorite\n");
  ASSERT_NE(query, std::string::npos) << log;
  EXPECT_LT(query, log.find("+++--- GetFavorite(2)"));
  // A second search that starts just past the first match must find nothing: the favourites are
  // queried exactly once.
  EXPECT_EQ(log.find("+++--- GetFavorite\n", query + 1), std::string::npos) << log;
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

struct LanguageCase {
  DWORD language;
  const char* locale;
};

class LanguageTest : public ProgramTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageTest, TheMainMovieLoadsInTheSystemsLanguageOrEnglish) {
  // The system language must be in the registry before the shell starts, because the main movie's
  // locale is chosen at launch.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, kSystemLanguageValue, GetParam().language), S_OK);
  ChildProcess shell(Velora());
  const auto scene = SceneShowing("component Pages/HomePage");
  ASSERT_TRUE(scene.has_value()) << shell.ErrorOutput();
  // The trailing newline keeps "en-us" from matching a longer locale name. The third case expects
  // English because that language has no locale of its own here.
  EXPECT_NE(scene->find(std::string("locale ") + GetParam().locale + "\n"), std::string::npos) << *scene;
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest,
                         ::testing::Values(LanguageCase{0x0407, "de-de"}, LanguageCase{0x0409, "en-us"},
                                           LanguageCase{0x040C, "en-us"}));

TEST_F(LaunchTest, WithoutConfigurationStartUpEndsThroughTheFilter) {
  // Without velora.xml, Application::Launch throws. The status keeps only the low byte of the
  // exception's code, so it is masked before the comparison.
  std::filesystem::remove(ProgramFile("velora.xml"));
  const ProcessResult result = RunProgram(Velora());
  EXPECT_EQ(result.exitCode & 0xFF, kThrownStatus);
  EXPECT_NE(result.err.find("veloramain - Application::Launch could not load the configuration file."),
            std::string::npos)
      << result.err;
  // Crash dumps are off by default, so a failed start leaves none.
  EXPECT_TRUE(Dumps().empty());
}

TEST_F(LaunchTest, ArmedCrashDumpsLeaveADumpOfTheFailedStart) {
  std::filesystem::remove(ProgramFile("velora.xml"));
  // Setting EnableCrashDumps to 1 arms the dump writer for this run.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"EnableCrashDumps", 1), S_OK);
  const ProcessResult result = RunProgram(Velora());
  EXPECT_EQ(result.exitCode & 0xFF, kThrownStatus);
  const std::vector<std::filesystem::path> dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  // rfind at position 0 works as a starts-with test on the dump's file name.
  EXPECT_EQ(dumps[0].filename().string().rfind("Velora_", 0), 0u);
  std::ifstream dump(dumps[0]);
  std::string first;
  std::getline(dump, first);
  EXPECT_EQ(first.rfind("ExceptionInfo,0xE06D7363,", 0), 0u) << first;
}

// The main movie replaced by bytes of its own, or removed.
struct TrailerCase {
  const char* name;
  size_t size;          // 0: the sample movie with its last byte changed
  int status;           // exit status
  const char* message;  // what stderr says
};

// SIZE_MAX is never a real byte count, so it marks the case that deletes the movie.
constexpr size_t kRemoved = SIZE_MAX;

class TrailerTest : public ProgramTest, public ::testing::WithParamInterface<TrailerCase> {};

TEST_P(TrailerTest, OnlyAMovieThatPassesItsTrailerTestIsLoaded) {
  const auto movie = ProgramFile("Velora.nuvex");
  if (GetParam().size == kRemoved) {
    ASSERT_TRUE(std::filesystem::remove(movie));
  } else if (GetParam().size == 0) {
    std::fstream file(movie, std::ios::in | std::ios::out | std::ios::binary);
    // Reading the last byte moves the position, so seekp returns to that byte before the write.
    file.seekg(-1, std::ios::end);
    const char last = static_cast<char>(file.get());
    file.seekp(-1, std::ios::end);
    // XOR with a nonzero mask always changes the byte, so the trailer test must fail.
    file.put(static_cast<char>(last ^ 0x5A));
  } else {
    // The movie is replaced by size bytes of 'x'. At forty bytes the test fails, while at twenty
    // there is too little to carry a trailer.
    std::ofstream(movie, std::ios::binary | std::ios::trunc) << std::string(GetParam().size, 'x');
  }
  const ProcessResult result = RunProgram(Velora());
  EXPECT_EQ(result.exitCode & 0xFF, GetParam().status) << result.err;
  EXPECT_NE(result.err.find(GetParam().message), std::string::npos) << result.err;
}

// Each case is named after its name field, for example
// TrailerTest.OnlyAMovieThatPassesItsTrailerTestIsLoaded/Missing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrailerTest,
    ::testing::Values(
        TrailerCase{"Damaged", 0, kDamagedMovieStatus, "veloramain - The main movie failed its integrity test"},
        TrailerCase{"FortyBytes", 40, kDamagedMovieStatus, "veloramain - The main movie failed its integrity test"},
        TrailerCase{"Missing",
                    kRemoved,
                    kDamagedMovieStatus,
                    "veloramain - The main movie is missing: \\Program Files\\Velora\\Velora.nuvex\n"},
        // Too short to carry a trailer: it passes the test, and loading it fails.
        TrailerCase{
            "TwentyBytes", 20, kThrownStatus, "veloramain - Application::Launch could not create Velora.nv movie"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
