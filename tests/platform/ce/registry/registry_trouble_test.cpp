// A registry that cannot be used says why: a damaged registry.db is
// ERROR_BADDB, and only that; a full disk still reads what is stored and
// fails each write with ERROR_DISK_FULL, losing nothing.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/registry/registry_health.h"
#include "tests/support/device_fixture.h"
#include "tests/support/read_only_view.h"
#include "tests/support/small_filesystem.h"

namespace {

namespace fs = std::filesystem;

using velora::testing::SmallFilesystem;

constexpr char16_t kTroubleKey[] = u"Software\\Zeq\\Kept";

class RegistryTroubleTest : public velora::testing::DeviceTest {
 protected:
  // The store lets go of registry.db, as when the last program using it
  // ends: the stand-ins point at a root that is not there, and a call there
  // replaces the store.
  void LetGoOfRegistry() {
    ce::SetDeviceRoot(device_.path() / "elsewhere");
    DWORD ignored = 0;
    RegistryGetDWORD(HKEY_CURRENT_USER, kTroubleKey, u"Number", &ignored);
  }

  // The first of opening the key and reading its value that fails.
  static LONG ReadKept(DWORD* value) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(HKEY_CURRENT_USER, kTroubleKey, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD size = sizeof *value;
    rc = RegQueryValueExW(key, u"Number", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return rc;
  }
};

struct TroubleCase {
  const char* what;
  // Done to registry.db once it holds a value and no program has it open.
  std::function<void(const fs::path& file)> damage;
  LONG error;
  ce::RegistryHealth health;
};

class RegistryFileTroubleTest : public RegistryTroubleTest, public ::testing::WithParamInterface<TroubleCase> {};

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_P(RegistryFileTroubleTest, SaysWhyTheRegistryCannotBeRead) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kTroubleKey, u"Number", 7), S_OK);
  LetGoOfRegistry();
  const fs::path file = device_.path() / "registry.db";
  ASSERT_FALSE(fs::exists(device_.path() / "registry.db-wal")) << "the log is in the database";
  GetParam().damage(file);

  ce::SetDeviceRoot(device_.path());
  DWORD value = 0;
  EXPECT_EQ(ReadKept(&value), GetParam().error);
  EXPECT_EQ(ce::CheckRegistry(), GetParam().health);
}

const std::string kText = "this file holds no database, only words\n";

INSTANTIATE_TEST_SUITE_P(
    Files, RegistryFileTroubleTest,
    ::testing::Values(TroubleCase{"TextInPlaceOfTheDatabase",
                                  [](const fs::path& file) {
                                    std::string text;
                                    while (text.size() < 8192) text += kText;
                                    Write(file, text);
                                  },
                                  ERROR_BADDB,
                                  ce::RegistryHealth::kDamaged},
                      TroubleCase{"OnlyTheHeaderLeft",
                                  [](const fs::path& file) { Write(file, Bytes(file).substr(0, 100)); },
                                  ERROR_BADDB,
                                  ce::RegistryHealth::kDamaged},
                      TroubleCase{"TablesOverwritten",
                                  [](const fs::path& file) {
                                    const std::string bytes = Bytes(file);
                                    Write(file, bytes.substr(0, 4096) + std::string(bytes.size() - 4096, '\xA5'));
                                  },
                                  ERROR_BADDB,
                                  ce::RegistryHealth::kUsable},
                      TroubleCase{"CutAfterItsSecondPage",
                                  [](const fs::path& file) { Write(file, Bytes(file).substr(0, 8192)); },
                                  ERROR_BADDB,
                                  ce::RegistryHealth::kDamaged},
                      // Not damaged, and not said to be.
                      TroubleCase{"AFolderInPlaceOfTheDatabase",
                                  [](const fs::path& file) {
                                    fs::remove(file);
                                    fs::create_directory(file);
                                  },
                                  ERROR_ACCESS_DENIED,
                                  ce::RegistryHealth::kCannotOpen}),
    [](const ::testing::TestParamInfo<TroubleCase>& info) { return std::string(info.param.what); });

// Room for a device's registry, and not much more.
constexpr size_t kSmallDisk = 2 * 1024 * 1024;

TEST_F(RegistryTroubleTest, ValuesStoredBeforeAreReadWhileTheDiskIsFullAndWritesSaySo) {
  const fs::path root = device_.path() / "small";
  SmallFilesystem disk(root, kSmallDisk);
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
  ce::SetDeviceRoot(root);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kTroubleKey, u"Number", 7), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, kTroubleKey, u"Name", u"Zeq"), S_OK);
  LetGoOfRegistry();
  disk.Fill();

  ce::SetDeviceRoot(root);
  DWORD value = 0;
  ASSERT_EQ(ReadKept(&value), ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  char16_t name[16] = {};
  EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kTroubleKey, u"Name", name, 16), S_OK);
  EXPECT_EQ(std::u16string(name), u"Zeq");
  EXPECT_EQ(ce::RegistryValueNames(HKEY_CURRENT_USER, kTroubleKey), (std::vector<std::u16string>{u"Name", u"Number"}));
  EXPECT_EQ(ce::CheckRegistry(), ce::RegistryHealth::kDiskFull);

  // A key that is there opens as for a read; what would write says the disk
  // is full.
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTroubleKey, 0, nullptr, 0, 0, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  const DWORD eight = 8;
  EXPECT_EQ(RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&eight), sizeof eight),
            ERROR_DISK_FULL);
  EXPECT_EQ(RegDeleteValueW(key, u"Name"), ERROR_DISK_FULL);
  HKEY made = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zeq\\New", 0, nullptr, 0, 0, nullptr, &made, nullptr),
            ERROR_DISK_FULL);
  EXPECT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kTroubleKey, u"Number", 9), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
  ASSERT_EQ(ReadKept(&value), ERROR_SUCCESS);
  EXPECT_EQ(value, 7u) << "a write that failed changed nothing";

  // Once there is room, the key opened while the disk was full takes writes.
  disk.Free();
  EXPECT_EQ(RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&eight), sizeof eight),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(ReadKept(&value), ERROR_SUCCESS);
  EXPECT_EQ(value, 8u);
  EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, kTroubleKey, u"Name", name, 16), S_OK);
  EXPECT_EQ(std::u16string(name), u"Zeq");
}

// A registry on a read-only filesystem is read as it is stored; a write,
// even one that would only make a key, is write protection and changes
// nothing.
TEST_F(RegistryTroubleTest, ARegistryOnAReadOnlyFilesystemIsReadAndRefusesWrites) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kTroubleKey, u"Number", 7), S_OK);
  LetGoOfRegistry();
  const velora::testing::ReadOnlyView view(device_.path());
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  ce::SetDeviceRoot(view.path());
  DWORD value = 0;
  ASSERT_EQ(ReadKept(&value), ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kTroubleKey, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS)
      << "a key that is there opens as for a read";
  const DWORD eight = 8;
  EXPECT_EQ(RegSetValueExW(key, u"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&eight), sizeof eight),
            ERROR_WRITE_PROTECT);
  RegCloseKey(key);
  EXPECT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kTroubleKey, u"Number", 8), HRESULT_FROM_WIN32(ERROR_WRITE_PROTECT));
  HKEY made = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Zeq\\New", 0, nullptr, 0, 0, nullptr, &made, nullptr),
            ERROR_WRITE_PROTECT);
  ASSERT_EQ(ReadKept(&value), ERROR_SUCCESS) << "reads go on after refused writes";
  EXPECT_EQ(value, 7u);
  LetGoOfRegistry();
  ce::SetDeviceRoot(device_.path());
  ASSERT_EQ(ReadKept(&value), ERROR_SUCCESS);
  EXPECT_EQ(value, 7u) << "a refused write changed nothing";
}

// A setter the registry refuses leaves the refusal as the thread's last
// error too, for the callers that answer only whether they wrote; one that
// writes leaves the last error alone.
TEST_F(RegistryTroubleTest, ARefusedSetterLeavesWhyAsTheLastError) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kTroubleKey, u"Number", 7), S_OK);
  LetGoOfRegistry();
  const struct {
    const char* what;
    HRESULT (*set)();
  } setters[] = {
      {"a number", [] { return RegistrySetDWORD(HKEY_CURRENT_USER, kTroubleKey, u"Number", 8); }},
      {"a text", [] { return RegistrySetString(HKEY_CURRENT_USER, kTroubleKey, u"Name", u"Zeq"); }},
      {"a number of a new key", [] { return RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\New", u"N", 1); }},
  };
  {
    const velora::testing::ReadOnlyView view(device_.path());
    if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
    ce::SetDeviceRoot(view.path());
    for (const auto& [what, set] : setters) {
      SetLastError(ERROR_SUCCESS);
      EXPECT_EQ(set(), HRESULT_FROM_WIN32(ERROR_WRITE_PROTECT)) << what;
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT)) << what;
    }
    LetGoOfRegistry();
  }
  ce::SetDeviceRoot(device_.path());
  for (const auto& [what, set] : setters) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(set(), S_OK) << what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << what;
  }
}

// Full in bytes, or in files: then not even the empty database can be made.
TEST_F(RegistryTroubleTest, ARegistryThatCannotBeMadeOnAFullDiskSaysTheDiskIsFull) {
  const struct {
    const char* what;
    size_t inodes;  // 0: as many as the bytes allow, and the bytes are taken
  } disks[] = {{"no bytes", 0}, {"no inodes", 1}};
  for (const auto& [what, inodes] : disks) {
    const fs::path root = device_.path() / "small";
    SmallFilesystem disk(root, kSmallDisk, inodes);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small filesystem needs root";
    if (inodes == 0) disk.Fill();
    ce::SetDeviceRoot(root);
    DWORD value = 0;
    EXPECT_EQ(ReadKept(&value), ERROR_DISK_FULL) << what;
    EXPECT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kTroubleKey, u"Number", 7), HRESULT_FROM_WIN32(ERROR_DISK_FULL))
        << what;
    EXPECT_EQ(ce::CheckRegistry(), ce::RegistryHealth::kDiskFull) << what;
    LetGoOfRegistry();
  }
}

}  // namespace
