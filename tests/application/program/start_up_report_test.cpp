// What start-up says of a device root it cannot use as it should, where the
// shell used to run on without it, silently.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::ProgramTest;
namespace fs = std::filesystem;

// The whole line of the text that holds `part`; "" when none does.
std::string LineWith(const std::string& text, const std::string& part) {
  const size_t at = text.find(part);
  if (at == std::string::npos) return "";
  const size_t start = text.rfind('\n', at);
  const size_t begin = start == std::string::npos ? 0 : start + 1;
  return text.substr(begin, text.find('\n', at) - begin);
}

// Each leaves the shell running as before; start-up says what is wrong.
struct DamagedRoot {
  const char* name;
  std::function<void(const fs::path& root)> damage;
  const char* line;  // how the line ends
};

class DamagedRootTest : public ProgramTest, public ::testing::WithParamInterface<DamagedRoot> {};

TEST_P(DamagedRootTest, StartUpReportsItInOneLineAndRunsOn) {
  GetParam().damage(device_.path());
  ChildProcess shell(Velora());
  EXPECT_TRUE(shell.WaitForErrorOutput("Navigate in complete: Velora://home.page")) << shell.ErrorOutput();
  const std::string line = LineWith(shell.ErrorOutput(), GetParam().line);
  EXPECT_TRUE(line.starts_with("veloramain - The ") && line.ends_with(GetParam().line)) << shell.ErrorOutput();
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedRootTest,
    ::testing::Values(
        DamagedRoot{"GarbageRegistry",
                    [](const fs::path& root) {
                      std::ofstream(root / "registry.db", std::ios::binary) << std::string(4096, '\x5A');
                    },
                    "The registry (registry.db) is not a database or is corrupt: the shell runs without it"},
        DamagedRoot{"RegistryIsAFolder",
                    [](const fs::path& root) { fs::create_directory(root / "registry.db"); },
                    "The registry (registry.db) cannot be opened: the shell runs without it"},
        DamagedRoot{"RunOpenToOthers",
                    [](const fs::path& root) { chmod((root / "run").c_str(), 0755); },
                    "/run is not private to its user (0700): no other program can reach the shell"},
        DamagedRoot{"RunWindowsIsAFile",
                    [](const fs::path& root) {
                      fs::remove_all(root / "run" / "windows");
                      std::ofstream(root / "run" / "windows") << "taken";
                    },
                    "/run cannot hold the shell's window records (error 5): no other program can reach the shell"}),
    [](const auto& info) { return std::string(info.param.name); });

// Without /proc the shell cannot read its own start, which names its records
// and socket: it says so, naming /proc, and runs on unreached.
TEST_F(ProgramTest, AShellWithoutProcSaysThatItCannotReadProc) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' run-time reads /proc";
#endif
  if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "hiding /proc needs root and unshare";
  // A mount namespace of its own, with an empty folder over /proc.
  const char* const hideProc = "mount -t tmpfs none /proc && exec \"$@\"";
  std::vector<std::string> words = {
      "/usr/bin/unshare", "--mount", "--propagation=private", "/bin/sh", "-c", hideProc, "sh"};
  // The shell itself: velora, which starts it, finds it through /proc.
  std::vector<std::string> velora = Velora();
  velora[0] = velora::testing::ProgramPath("velora-shell");
  words.insert(words.end(), velora.begin(), velora.end());
  ChildProcess shell(words);
  ASSERT_TRUE(shell.WaitForErrorOutput(velora::testing::kStarted)) << shell.ErrorOutput();
  EXPECT_NE(LineWith(shell.ErrorOutput(),
                     "veloramain - /proc cannot be read (error 2): the shell cannot name its "
                     "windows, so no other program can reach it"),
            "")
      << shell.ErrorOutput();
  EXPECT_EQ(shell.ErrorOutput().find("cannot hold the shell's window records"), std::string::npos);
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
