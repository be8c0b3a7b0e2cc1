/*
 * Tests RegistryKey, a wrapper that reads and writes named values under one registry key path,
 * against the registry of the device fixture. Each test opens a RegistryKey on HKEY_CURRENT_USER
 * and kKey. Some tests first set values through the raw registry calls or RegistrySetDWORD, to
 * make states the wrapper will not make itself, and then check what the wrapper reads or writes.
 * The tests cover failed reads that leave the caller's variable as it was, binary writes that need
 * an existing binary value, refused writes that leave ERROR_WRITE_PROTECT as the last error,
 * subkey listing, and a separate velora-device process that sees the same registry.
 */
#include "foundation/io/registry_key.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/files/device_root.h"
#include "platform/ce/last_error.h"
#include "tests/support/device_fixture.h"
#include "tests/support/process.h"
#include "tests/support/read_only_view.h"

namespace {

using velora::testing::DeviceTest;
using velora::testing::ProgramPath;
using velora::testing::RunProgram;

// Every test works under this path, and several of them expect it absent at first, so each relies
// on the fixture's device starting without it.
constexpr char16_t kKey[] = u"Software\\Zeq\\Velora";

class RegistryKeyTest : public DeviceTest {};

TEST_F(RegistryKeyTest, MissingKeyReadsFalseUntilAWriteCreatesIt) {
  // The key does not exist yet; constructing a RegistryKey for it succeeds, and only its reads
  // report the absence.
  RegistryKey key(HKEY_CURRENT_USER, kKey);
  Velora::string value(u"unchanged");
  EXPECT_FALSE(key.ReadString(u"Name", value));
  EXPECT_FALSE(key.ValueExists(u"Name"));
  ASSERT_TRUE(key.WriteString(u"Name", u"Velora"));
  ASSERT_TRUE(key.ReadString(u"Name", value));
  EXPECT_TRUE(value == u"Velora");
  // The lower-case "name" finds the value written as "Name", so value names are matched without
  // regard to case.
  EXPECT_TRUE(key.ValueExists(u"name"));
  EXPECT_FALSE(key.ValueExists(u"Other"));
}

TEST_F(RegistryKeyTest, AKeyCreatedLaterByAnotherWriterBecomesReadable) {
  // The reader is built while the key is missing, and the same object must still read the value
  // that RegistrySetDWORD writes later by another route.
  RegistryKey reader(HKEY_CURRENT_USER, kKey);
  uint32_t value = 77;
  EXPECT_FALSE(reader.ReadDword(u"Volume", value));
  // The failed read leaves the caller's 77 in place.
  EXPECT_EQ(value, 77u);
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, kKey, u"Volume", 5), S_OK);
  ASSERT_TRUE(reader.ReadDword(u"Volume", value));
  EXPECT_EQ(value, 5u);
}

TEST_F(RegistryKeyTest, StringsUpTo8191CharactersCanBeRead) {
  RegistryKey key(HKEY_CURRENT_USER, kKey);
  // Both writes succeed; only the read side is limited, to 8191 characters.
  ASSERT_TRUE(key.WriteString(u"Fits", Velora::string(std::u16string(8191, u'x').c_str())));
  ASSERT_TRUE(key.WriteString(u"TooLong", Velora::string(std::u16string(8192, u'x').c_str())));
  Velora::string value;
  EXPECT_TRUE(key.ReadString(u"Fits", value));
  EXPECT_EQ(value.length(), 8191);
  value = u"kept";
  // The 8192-character value was stored but is refused on read, and "kept" survives the refusal.
  EXPECT_FALSE(key.ReadString(u"TooLong", value));
  EXPECT_TRUE(value == u"kept");
}

TEST_F(RegistryKeyTest, BinaryReadsOnlyNonEmptyBinaryValuesAndKeepsTheBufferOnFailure) {
  RegistryKey key(HKEY_CURRENT_USER, kKey);
  ASSERT_TRUE(key.WriteDword(u"Number", 1));
  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, 0, &raw), ERROR_SUCCESS);
  const BYTE bytes[] = {1, 2, 3};
  // The raw API is used because WriteBinary will not create a value, as the next test shows;
  // "Empty" is a binary value of zero bytes.
  RegSetValueExW(raw, u"Blob", 0, REG_BINARY, bytes, 3);
  RegSetValueExW(raw, u"Empty", 0, REG_BINARY, nullptr, 0);
  RegCloseKey(raw);

  const uint8_t original[] = {9, 9};
  BinaryRegistryData value(original, 2);
  // A DWORD value, a zero-length binary value and an absent name each fail, and each leaves the
  // two-byte {9, 9} buffer as it was.
  for (const char16_t* name : {u"Number", u"Empty", u"Missing"}) {
    EXPECT_FALSE(key.ReadBinary(name, value));
    ASSERT_EQ(value.length, 2);
    EXPECT_EQ(value.data[0], 9);
  }
  ASSERT_TRUE(key.ReadBinary(u"Blob", value));
  ASSERT_EQ(value.length, 3);
  EXPECT_EQ(value.data[2], 3);
  // The copy gets its own buffer: the pointers differ while the bytes match.
  const BinaryRegistryData copy(value);
  EXPECT_NE(copy.data, value.data);
  EXPECT_EQ(copy.data[1], 2);
}

TEST_F(RegistryKeyTest, BinaryWritesOnlyOverAnExistingBinaryValue) {
  RegistryKey key(HKEY_CURRENT_USER, kKey);
  const uint8_t bytes[] = {4, 5};
  const BinaryRegistryData value(bytes, 2);
  // A binary write to a name that does not exist fails and creates nothing.
  EXPECT_FALSE(key.WriteBinary(u"New", value));
  EXPECT_FALSE(key.ValueExists(u"New"));
  ASSERT_TRUE(key.WriteDword(u"Number", 1));
  // A name that holds a DWORD is not overwritten with bytes either.
  EXPECT_FALSE(key.WriteBinary(u"Number", value));

  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, 0, &raw), ERROR_SUCCESS);
  const BYTE old[] = {1};
  RegSetValueExW(raw, u"Blob", 0, REG_BINARY, old, 1);
  RegCloseKey(raw);
  // An existing REG_BINARY of one byte accepts two bytes, and the read-back length follows the new
  // size.
  ASSERT_TRUE(key.WriteBinary(u"Blob", value));
  BinaryRegistryData back;
  ASSERT_TRUE(key.ReadBinary(u"Blob", back));
  EXPECT_EQ(back.length, 2);
}

// A write the registry refuses leaves why as the thread's last error, for
// callers that answer only whether they wrote.
TEST_F(RegistryKeyTest, AWriteOnAReadOnlyRootLeavesWriteProtectionAsTheLastError) {
  // The key, "Number" and "Blob" are made while the device is still writable, so the writes below
  // hit existing values as well as a missing key.
  ASSERT_TRUE(RegistryKey(HKEY_CURRENT_USER, kKey).WriteDword(u"Number", 1));
  HKEY raw = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, 0, &raw), ERROR_SUCCESS);
  const BYTE old[] = {1};
  ASSERT_EQ(RegSetValueExW(raw, u"Blob", 0, REG_BINARY, old, 1), ERROR_SUCCESS);
  RegCloseKey(raw);
  const velora::testing::ReadOnlyView view(device_.path());
  // Mounting the read-only view needs root, so without it the test is skipped rather than failed.
  if (!view.mounted()) GTEST_SKIP() << "a read-only bind mount needs root";
  // Registry calls are pointed at the read-only copy until the device root is restored at the end.
  ce::SetDeviceRoot(view.path());
  const uint8_t bytes[] = {4, 5};
  // The lambdas capture nothing, so they convert to plain function pointers; they can reach kKey
  // only because it is a namespace constant.
  const struct {
    const char* what;
    bool (*write)(const BinaryRegistryData& blob);
  } writes[] = {
      {"a number",
       [](const BinaryRegistryData&) { return RegistryKey(HKEY_CURRENT_USER, kKey).WriteDword(u"Number", 2); }},
      {"a text",
       [](const BinaryRegistryData&) { return RegistryKey(HKEY_CURRENT_USER, kKey).WriteString(u"Name", u"Zeq"); }},
      {"bytes",
       [](const BinaryRegistryData& blob) { return RegistryKey(HKEY_CURRENT_USER, kKey).WriteBinary(u"Blob", blob); }},
      {"a new key",
       [](const BinaryRegistryData&) {
         // This key does not exist, so creating a key is checked as well as overwriting a value.
         return RegistryKey(HKEY_CURRENT_USER, u"Software\\Zeq\\New").WriteDword(u"N", 1);
       }},
  };
  for (const auto& [what, write] : writes) {
    // The last error is cleared first, so the check below sees only what this write left behind.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(write(BinaryRegistryData(bytes, 2))) << what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_PROTECT)) << what;
  }
  ce::SetDeviceRoot(device_.path());
}

TEST_F(RegistryKeyTest, ListsSubkeysAndOpensUnderAnOpenKey) {
  // Music is written before Launcher, yet the list below comes back as Launcher then Music, in
  // name order rather than write order.
  RegistryKey(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora\\Music").WriteDword(u"V", 1);
  RegistryKey(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora\\Launcher").WriteDword(u"V", 2);
  RegistryKey parent(HKEY_CURRENT_USER, kKey);
  std::vector<Velora::string> names;
  ASSERT_TRUE(parent.ListSubkeys(names));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names[0] == u"Launcher");
  EXPECT_TRUE(names[1] == u"Music");

  HKEY open = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, 0, &open), ERROR_SUCCESS);
  // The parent here is an already open HKEY, and the path is relative to it.
  RegistryKey child(open, u"Music");
  uint32_t value = 0;
  EXPECT_TRUE(child.ReadDword(u"V", value));
  EXPECT_EQ(value, 1u);
  RegCloseKey(open);
  std::vector<Velora::string> none;
  // Listing the subkeys of a key that does not exist returns false.
  EXPECT_FALSE(RegistryKey(HKEY_CURRENT_USER, u"Nowhere").ListSubkeys(none));
}

TEST_F(RegistryKeyTest, WritesAndReadsMeetVeloraDeviceInAnotherProcess) {
  RegistryKey key(HKEY_CURRENT_USER, kKey);
  ASSERT_TRUE(key.WriteString(u"FromShell", u"written \u4E2D"));
  const std::string device = device_.path().string();
  // The velora-device program is given the same device path, so it reads the very registry this
  // process wrote.
  const auto get = RunProgram(
      {ProgramPath("velora-device"), "--device", device, "reg", "get", "HKCU", "Software\\Zeq\\Velora", "FromShell"});
  // The UTF-16 character U+4E2D comes out as its three UTF-8 bytes, followed by the program's
  // newline.
  EXPECT_EQ(get.out, "written \xE4\xB8\xAD\n");

  ASSERT_EQ(RunProgram({ProgramPath("velora-device"),
                        "--device",
                        device,
                        "reg",
                        "set",
                        "HKCU",
                        "Software\\Zeq\\Velora",
                        "FromDevice",
                        "dword",
                        "42"})
                .exitCode,
            0);
  uint32_t value = 0;
  // The key object made before the other process wrote still reads the new DWORD.
  ASSERT_TRUE(key.ReadDword(u"FromDevice", value));
  EXPECT_EQ(value, 42u);
}

}  // namespace
