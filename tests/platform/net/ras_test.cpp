// Dial-up connections on a device root that cannot be written: a connection
// that cannot be added or hung up says why, with the error the registry met,
// and the connections stay as they were.
#include "platform/net/ras.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"

namespace ras_test {
namespace {

namespace fs = std::filesystem;

// name<TAB>handle of each connection.
std::vector<std::string> Connections() {
  std::vector<RASCONN> connections(8);
  connections[0].dwSize = sizeof(RASCONN);
  DWORD bytes = static_cast<DWORD>(connections.size() * sizeof(RASCONN));
  DWORD count = 0;
  EXPECT_EQ(RasEnumConnections(connections.data(), &bytes, &count), static_cast<DWORD>(ERROR_SUCCESS));
  std::vector<std::string> listed;
  for (DWORD index = 0; index < count; ++index) {
    listed.push_back(ce::Utf16ToUtf8(connections[index].szEntryName) + "\t" +
                     std::to_string(connections[index].hrasconn));
  }
  return listed;
}

// The registry lets go of registry.db, as when the last program using it
// ends, so that the root is opened afresh as it now is.
void LetGoOfRegistry(const fs::path& elsewhere) {
  ce::SetDeviceRoot(elsewhere);
  DWORD ignored = 0;
  RegistryGetDWORD(HKEY_LOCAL_MACHINE, kConnectionsKey, u"NextHandle", &ignored);
}

class RasTest : public velora::testing::DeviceTest {
 protected:
  // Adds "Work" on `root`, then, once `spoil` has made the root unwritable,
  // checks each change on `seen` (the root as the changes reach it).
  void ExpectChangesRefused(const fs::path& root, const std::function<void()>& spoil, const fs::path& seen,
                            DWORD error) {
    ce::SetDeviceRoot(root);
    ASSERT_EQ(RasAddConnection(u"Work", u"vpn"), static_cast<DWORD>(ERROR_SUCCESS));
    const std::vector<std::string> before = Connections();
    ASSERT_EQ(before, std::vector<std::string>{"Work\t1"});
    LetGoOfRegistry(device_.path() / "elsewhere");
    spoil();
    ce::SetDeviceRoot(seen);
    EXPECT_EQ(RasAddConnection(u"Office", u"modem"), error);
    EXPECT_EQ(RasHangUp(1), error);
    EXPECT_EQ(Connections(), before);
    LetGoOfRegistry(device_.path() / "elsewhere");
  }
};

TEST_F(RasTest, OnAFullDiskChangesSayTheDiskIsFull) {
  const fs::path root = device_.path() / "small";
  velora::testing::SmallFilesystem disk(root, 2 * 1024 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  ExpectChangesRefused(
      root, [&] { disk.Fill(); }, root, ERROR_DISK_FULL);
}

TEST_F(RasTest, OnAReadOnlyRootChangesSayItIsWriteProtected) {
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  ExpectChangesRefused(
      device_.path(), [] {}, view.path(), ERROR_WRITE_PROTECT);
}

}  // namespace
}  // namespace ras_test
