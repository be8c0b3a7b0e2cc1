// Companion programs start only for a registered program whose file the
// device holds, whatever the case of the path asked for.
#include "platform/ce/kernel/companion_programs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"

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

}  // namespace
