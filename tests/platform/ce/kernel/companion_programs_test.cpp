// Companion programs start only for a registered program whose file the
// device holds, whatever the case of the path asked for.
#include "platform/ce/kernel/companion_programs.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"
#include "tests/support/test_deadline.h"

namespace {

class CompanionProgramsTest : public velora::testing::DeviceTest {
 protected:
  static void Install(const char* name) {
    std::filesystem::create_directories(ce::FileSystemRoot() / "Windows");
    std::ofstream(ce::FileSystemRoot() / "Windows" / name) << "";
  }
};

struct StartCase {
  const char* what;
  bool registered;
  const char* installed;  // the program file the device holds, or none
  std::u16string asked;
  bool started;
};

TEST_F(CompanionProgramsTest, AProgramStartsItsCompanionOnlyWhenTheDeviceHoldsIt) {
  const StartCase cases[] = {
      {"not registered", false, "Tool.exe", u"\\Windows\\Tool.exe", false},
      {"no program file", true, nullptr, u"\\Windows\\Tool.exe", false},
      {"installed", true, "Tool.exe", u"\\Windows\\Tool.exe", true},
      {"another case", true, "Tool.exe", u"\\WINDOWS\\tool.EXE", true},
      {"a folder, not a file", true, nullptr, u"\\Windows", false},
  };
  for (const StartCase& c : cases) {
    velora::testing::TempDeviceRoot root;
    if (c.registered) {
      ce::RegisterCompanionProgram(u"\\windows\\tool.exe", "/bin/true");
      ce::RegisterCompanionProgram(u"\\Windows", "/bin/true");
    }
    if (c.installed != nullptr) Install(c.installed);
    if (!c.registered) ce::RegisterCompanionProgram(u"\\Windows\\Other.exe", "/bin/true");
    EXPECT_EQ(ce::StartCompanionProgram(c.asked), c.started) << c.what;
  }
}

TEST_F(CompanionProgramsTest, AMissingCompanionIsNoStart) {
  Install("Gone.exe");
  ce::RegisterCompanionProgram(u"\\Windows\\Gone.exe", device_.path() / "no-such-program");
  EXPECT_FALSE(ce::StartCompanionProgram(u"\\Windows\\Gone.exe"));
}

// The shell blocks its closing signals in every thread, to take them on one;
// a companion it starts must still end on them.
TEST_F(CompanionProgramsTest, ACompanionStartsWithNoSignalBlocked) {
  const auto report = device_.path() / "blocked";
  const auto companion = device_.path() / "report-blocked";
  // Perl (always on Debian) keeps the mask it was started with, where a
  // shell clears it.
  std::ofstream(companion) << "#!/usr/bin/perl\n"
                              "open(STATUS, '/proc/self/status') or die;\n"
                              "open(OUT, '>', \"$ARGV[2].part\") or die;\n"
                              "print OUT grep(/^SigBlk/, <STATUS>);\n"
                              "close(OUT) and rename(\"$ARGV[2].part\", $ARGV[2]);\n";
  std::filesystem::permissions(companion, std::filesystem::perms::owner_all);
  sigset_t closing;
  sigemptyset(&closing);
  sigaddset(&closing, SIGINT);
  sigaddset(&closing, SIGTERM);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &closing, &before);
  const bool started = ce::StartCompanion(companion, {report.string()});
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ASSERT_TRUE(started);
  ASSERT_TRUE(velora::testing::PollUntil([&] { return std::filesystem::exists(report); }));
  std::string line;
  std::getline(std::ifstream(report) >> std::ws, line);
  EXPECT_EQ(line, "SigBlk:\t0000000000000000");
}

}  // namespace
