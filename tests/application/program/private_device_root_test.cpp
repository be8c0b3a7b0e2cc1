// The device root is its user's alone: the modes of what a fresh root holds
// after the shell and the device tool have used it.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry.h"
#include "tests/application/program/program_fixture.h"

namespace {

using velora::testing::ChildProcess;
using velora::testing::DeviceTest;
using velora::testing::ModeOf;
using velora::testing::ProcessResult;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;
namespace fs = std::filesystem;

constexpr char kHomePage[] = "Navigate in complete: Velora://home.page";

class PrivateDeviceRootTest : public DeviceTest {
 protected:
  // Made by the device tool, as `make run` makes ./device.
  fs::path Root() const { return device_.path() / "phone"; }
  ProcessResult Device(std::vector<std::string> words) const {
    words.insert(words.begin(), {ProgramPath("velora-device"), "--device", Root().string()});
    return RunProgram(words);
  }
};

TEST_F(PrivateDeviceRootTest, EverythingAUsedRootHoldsIsItsUsersAlone) {
  const ProcessResult init = Device({"init"});
  ASSERT_EQ(init.exitCode, 0) << init.err;
  // The region file, placed as the device's own would be, makes start-up
  // write the journal.
  const fs::path region = Root() / "fs" / "Windows" / "VeloraRegionID.txt";
  std::ofstream(region) << "1";
  fs::permissions(region, fs::perms::owner_read | fs::perms::owner_write);
  ChildProcess shell({ProgramPath("velora"), "--device", Root().string(), "--settracefile", "trace.txt"});
  ASSERT_TRUE(shell.WaitForErrorOutput(kHomePage)) << shell.ErrorOutput();
  const ProcessResult set = Device({"reg", "set", "HKCU", "Software\\Zeq", "Probe", "dword", "1"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  // Held open here, the registry keeps its side files while the table is read.
  ce::SetDeviceRoot(Root());
  DWORD probe = 0;
  ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq", u"Probe", &probe), S_OK);

  const struct {
    const char* path;
    const char* mode;
  } expected[] = {{"", "0700"},
                  {"fs", "0700"},
                  {"fs/Program Files/Velora", "0700"},
                  {"fs/Program Files/Velora/velora.xml", "0600"},
                  {"fs/Program Files/Velora/trace.txt", "0600"},
                  {"registry.db", "0600"},
                  {"registry.db-wal", "0600"},
                  {"registry.db-shm", "0600"},
                  {"registry.db-changes", "0600"},
                  {"registry.db-readers", "0700"},
                  {"run", "0700"},
                  {"run/journal", "0600"},
                  {"run/scene", "0600"},
                  {"run/softkeys", "0600"},
                  {"run/registered-messages", "0700"},
                  {"run/registered-messages/count", "0600"},
                  {"run/window_numbers", "0600"},
                  {"run/windows", "0700"}};
  for (const auto& row : expected) {
    EXPECT_EQ(ModeOf(Root() / row.path), row.mode) << row.path;
  }
  // And whatever else is there: folders 0700, files 0600. The window
  // sockets are reached only through their private folder.
  for (const auto& entry : fs::recursive_directory_iterator(Root())) {
    const fs::file_status status = entry.symlink_status();
    if (fs::is_directory(status)) {
      EXPECT_EQ(ModeOf(entry.path()), "0700") << entry.path();
    } else if (fs::is_regular_file(status)) {
      EXPECT_EQ(ModeOf(entry.path()), "0600") << entry.path();
    } else {
      EXPECT_TRUE(fs::is_socket(status)) << entry.path();
    }
  }
  shell.Kill(SIGTERM);
  EXPECT_EQ(shell.Wait().exitCode, 0);
}

}  // namespace
