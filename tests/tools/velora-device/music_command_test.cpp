// velora-device music against the real stand-in audio manager, each command
// its own process: the launcher's remote control writes the words the
// stand-in hears and acts on, values it publishes show through the remote,
// and a launch starts the stand-in only when the device holds its program.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/windows/windows.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/test_deadline.h"

namespace {

using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

constexpr char16_t kWindow[] = u"MELVANE_ENG";

// Each test runs against the device root held by `device_` from `DeviceTest`, and every command
// goes through `Run` so that it acts on that root.
class MusicCommandTest : public velora::testing::DeviceTest {
 protected:
  void SetUp() override {
    // `std::ofstream` does not create missing directories, so without this the open on the next
    // line would fail silently and no program would be there.
    std::filesystem::create_directories(Program().parent_path());
    std::ofstream(Program()) << "";
  }
  void TearDown() override {
    if (FindWindowW(nullptr, kWindow) != nullptr) Run({"music", "quit"});
  }

  // Same file the journal names as `\Windows\Melvane_eng.exe` when a launch opens it.
  static std::filesystem::path Program() { return ce::FileSystemRoot() / "Windows" / "Melvane_eng.exe"; }

  // Takes the words by value so it can put the tool's path and `--device` root in front. It
  // returns the result whatever the exit code, so callers can check failures.
  ProcessResult Run(std::vector<std::string> words) {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", device_.path().string()});
    return RunProgram(words);
  }
  // The command's standard output, once it succeeded.
  std::string Out(std::vector<std::string> words) {
    const ProcessResult result = Run(std::move(words));
    // Uses `EXPECT` rather than `ASSERT`, so the output is still returned and the test goes on,
    // with stderr shown when the check fails.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.out;
  }
  // Waits until the journal holds that many lines: a start of the stand-in
  // that found one running says so there before it ends.
  std::string JournalOf(size_t lines) {
    // Bounds the polling. Once past the deadline the journal is returned as it stands, so the
    // caller's comparison fails instead of the test hanging.
    const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
    for (;;) {
      const std::string journal = Out({"journal"});
      // Counts newline characters, so a last line without a newline is not counted yet.
      const auto count = static_cast<size_t>(std::count(journal.begin(), journal.end(), '\n'));
      // Polls with no pause between reads, and each read is a new process.
      if (count >= lines || std::chrono::steady_clock::now() > deadline) return journal;
    }
  }
  // Returns the first line starting `name<TAB>` in `music state`, without its newline, or an empty
  // string when none is found. For example, "status" on `...status\t2\n...` gives `status\t2`.
  std::string StateLine(const std::string& name) {
    const std::string state = Out({"music", "state"});
    const size_t at = state.find(name + "\t");
    // When the line is last and has no newline, `find` gives `npos` and `substr` runs to the end
    // of the output.
    return at == std::string::npos ? "" : state.substr(at, state.find('\n', at) - at);
  }
};

TEST_F(MusicCommandTest, ThePlayerControllersCommandsReachTheAudioManagerInOrder) {
  ASSERT_EQ(Out({"music", "start"}), "");
  EXPECT_EQ(StateLine("status"), "status\t2");
  // `remote` prints one line per word, so two words give two lines.
  EXPECT_EQ(Out({"music", "remote", "play", "pause"}), "1\n1\n");
  // `--follow --count 2` waits until two commands are in the log, then prints them as three
  // tab-separated columns.
  EXPECT_EQ(Out({"music", "commands", "--follow", "--count", "2"}), "0x00000001\t1\t-\n0x00010003\t3\t-\n");
  EXPECT_EQ(StateLine("status"), "status\t5");
  // A new process counts from 0 again.
  EXPECT_EQ(Out({"music", "remote", "next", "next", "previous"}), "1\n1\n1\n");
  // The log keeps the first process's two commands, so `--count 5` prints them again before the
  // three new ones.
  EXPECT_EQ(Out({"music", "commands", "--follow", "--count", "5"}),
            "0x00000001\t1\t-\n0x00010003\t3\t-\n0x00000005\t5\t-\n0x00010005\t5\t-\n0x00020007\t7\t-\n");
  // Two `next` words and a `previous` leave the index at 1.
  EXPECT_EQ(StateLine("nowplaying_index"), "nowplaying_index\t1");
}

TEST_F(MusicCommandTest, PublishedValuesShowThroughTheRemote) {
  ASSERT_EQ(Out({"music", "start"}), "");
  // Each entry is a name, a type word (`dword` or `sz`) and a value, published in this order
  // before the remote reads them back.
  for (const std::vector<std::string>& value : std::vector<std::vector<std::string>>{{"duration", "dword", "185"},
                                                                                     {"position", "dword", "60"},
                                                                                     {"title", "sz", "Blue Train"},
                                                                                     {"artist", "sz", "Someone"},
                                                                                     {"nowplaying_index", "dword", "4"},
                                                                                     {"status", "dword", "4"}}) {
    std::vector<std::string> words = {"music", "publish"};
    words.insert(words.end(), value.begin(), value.end());
    ASSERT_EQ(Out(words), "");
  }
  // The remote shows values derived from the published ones. RemainTime is position minus
  // duration, 60 - 185 = -125 s = -2:05, and Duration is 185 s = 3:05.
  EXPECT_EQ(Out({"music", "remote", "show"}),
            "Title\tBlue Train\nArtistName\tSomeone\nRemainTime\t-2:05\nDuration\t3:05\nPlayingIndex\t4\nStatus\t4\n");
}

// A command that cannot look for the running stand-in says so, rather than
// that none runs, and leaves the stand-in as it was.
TEST_F(MusicCommandTest, ACommandThatCannotLookForTheAudioManagerSaysSo) {
  ASSERT_EQ(Out({"music", "start"}), "");
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"music", "quit"}, {"music", "publish", "title", "sz", "Blue Train"}}) {
    // The argv is built here rather than through `Run`, because it has to pass through
    // `WithDescriptorLimit` first.
    std::vector<std::string> argv = {ProgramPath("velora-device"), "--device", device_.path().string()};
    argv.insert(argv.end(), words.begin(), words.end());
    const ProcessResult result = RunProgram(velora::testing::WithDescriptorLimit(4, argv));
    // Exit 1 marks a failure, unlike the exit 2 that wrong words get in `AWrongWordSendsNothing`.
    EXPECT_EQ(result.exitCode, 1) << words[1];
    EXPECT_EQ(result.err, "velora-device: cannot look for the audio manager (error 4)\n") << words[1];
    EXPECT_NE(FindWindowW(nullptr, kWindow), nullptr) << words[1];
  }
  EXPECT_EQ(Out({"music", "quit"}), "");
}

TEST_F(MusicCommandTest, ALaunchStartsTheAudioManagerOnlyWhenItsProgramIsThere) {
  ASSERT_EQ(Out({"music", "start"}), "");
  EXPECT_EQ(Out({"music", "remote", "launch"}), "1\n");
  EXPECT_EQ(JournalOf(2), "open \\Windows\\Melvane_eng.exe minimize\naudio manager runs already\n");
  ASSERT_EQ(Out({"music", "quit"}), "");
  // Checks the status value and the missing window after the quit.
  EXPECT_EQ(StateLine("status"), "status\t7");
  EXPECT_EQ(FindWindowW(nullptr, kWindow), nullptr);

  EXPECT_EQ(Out({"music", "remote", "launch", "load-all"}), "1\n1\n");
  EXPECT_NE(FindWindowW(nullptr, kWindow), nullptr);
  // The first logged line belongs to `load-all`, so neither launch wrote to the command log.
  EXPECT_EQ(Out({"music", "commands", "--follow", "--count", "1"}), "0x00000002\t2\t-\n");
  EXPECT_EQ(JournalOf(3),
            "open \\Windows\\Melvane_eng.exe minimize\naudio manager runs already\n"
            "open \\Windows\\Melvane_eng.exe minimize\n");
}

TEST_F(MusicCommandTest, AWrongWordSendsNothing) {
  ASSERT_EQ(Out({"music", "start"}), "");
  // Each entry should be refused as a whole. `play stop` pairs a valid word with a wrong one, the
  // bare `remote` has no word, `x` is not a dword, `binary` is not an accepted type, `--count`
  // comes without `--follow`, the delay is negative, and `loud` is no subcommand.
  const std::vector<std::vector<std::string>> refused = {{"music", "remote", "play", "stop"},
                                                         {"music", "remote"},
                                                         {"music", "publish", "status", "dword", "x"},
                                                         {"music", "publish", "status", "binary", "00"},
                                                         {"music", "commands", "--count", "1"},
                                                         {"music", "start", "--delay", "-1"},
                                                         {"music", "loud"}};
  // Exit 2 for each; the last word labels which entry failed.
  for (const auto& words : refused) EXPECT_EQ(Run(words).exitCode, 2) << words.back();
  // The sentinel: the first command heard afterwards is the first one sent.
  EXPECT_EQ(Out({"music", "remote", "pause"}), "1\n");
  // If any refused entry had sent something, for example the `play` in `play stop`, it would
  // appear here before the pause.
  EXPECT_EQ(Out({"music", "commands", "--follow", "--count", "1"}), "0x00000003\t3\t-\n");
}

// What may be put in place of run/audio-manager.log by another program.
struct PlantedLog {
  // Used by the instantiation's name generator as the test name's suffix.
  const char* name;
  // Puts something at `log`; the link case points it at `elsewhere`.
  void (*plant)(const std::filesystem::path& log, const std::filesystem::path& elsewhere);
};

// Inherits `MusicCommandTest`, so each planted case gets the same program file and teardown quit.
class MusicPlantedLogTest : public MusicCommandTest, public ::testing::WithParamInterface<PlantedLog> {};

// Neither the stand-in that appends nor `music commands` that reads waits
// on a FIFO there or goes through a link to a file elsewhere.
TEST_P(MusicPlantedLogTest, NeitherWaitsOnItNorFollowsIt) {
  ASSERT_EQ(Out({"music", "start"}), "");
  // The log must not exist yet after `start`. Otherwise `mkfifo` would fail with `EEXIST` and
  // `create_symlink` would throw.
  const auto log = ce::RunDirectory() / "audio-manager.log";
  const auto elsewhere = device_.path() / "elsewhere.log";
  // A file with known contents, checked at the end to show that nothing was written through the
  // link.
  std::ofstream(elsewhere) << "kept\n";
  GetParam().plant(log, elsewhere);
  // The remote still succeeds with the log planted.
  EXPECT_EQ(Out({"music", "remote", "play", "pause"}), "1\n1\n");
  // The pause is acted on once the play's line was written, or not.
  const auto deadline = std::chrono::steady_clock::now() + velora::testing::TestDeadline();
  while (StateLine("status") != "status\t5" && std::chrono::steady_clock::now() < deadline) {
  }
  // Checked again, so that a loop that ran out its deadline reports a failure.
  EXPECT_EQ(StateLine("status"), "status\t5");
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{{"music", "commands"}, {"music", "commands", "--follow"}}) {
    const ProcessResult result = Run(words);
    EXPECT_EQ(result.exitCode, 1) << words.back();
    EXPECT_EQ(result.err, "velora-device: cannot read the audio manager's command log\n") << words.back();
  }
  std::ifstream kept(elsewhere);
  // The file behind the link still holds only what the test wrote.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept\n");
}

// The name lambda gives the cases the suffixes `Fifo` and `LinkToAFileElsewhere`.
INSTANTIATE_TEST_SUITE_P(
    Planted, MusicPlantedLogTest,
    ::testing::Values(PlantedLog{"Fifo",
                                 [](const std::filesystem::path& log, const std::filesystem::path&) {
                                   ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
                                 }},
                      PlantedLog{"LinkToAFileElsewhere",
                                 [](const std::filesystem::path& log, const std::filesystem::path& elsewhere) {
                                   std::filesystem::create_symlink(elsewhere, log);
                                 }}),
    [](const ::testing::TestParamInfo<PlantedLog>& info) { return info.param.name; });

TEST_F(MusicCommandTest, InitSeedsTheAudioManagersProgram) {
  // Uses a fresh subdirectory, apart from the root that `SetUp` already planted a program in.
  const auto seeded = device_.path() / "seeded";
  ASSERT_EQ(RunProgram({ProgramPath("velora-device"), "--device", seeded.string(), "init"}).exitCode, 0);
  // `init` puts the program under the new root's `fs` directory, at the path a launch opens.
  EXPECT_TRUE(std::filesystem::is_regular_file(seeded / "fs" / "Windows" / "Melvane_eng.exe"));
}

}  // namespace
