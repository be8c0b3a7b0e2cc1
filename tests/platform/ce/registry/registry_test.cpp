/*
 * Tests the registry calls against a device root that the DeviceTest fixture supplies as device_.
 * They check that key paths and value names ignore case but keep the spelling first stored, and
 * that the user and machine trees stay apart. They also cover reported sizes on short buffers,
 * not-found and closed-handle errors, enumeration order and key info, subtree deletion, overlong
 * names and persistence across device roots. The last groups cover the typed helpers, batch
 * setting and whole-string reads. Each test starts from the fixture's registry and builds its keys
 * through the small helpers below.
 */
#include "platform/ce/registry/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "tests/support/device_fixture.h"

namespace {

using velora::testing::DeviceTest;

class RegistryTest : public DeviceTest {
 protected:
  // Uses EXPECT rather than ASSERT, so a failed create is recorded but the test goes on with a
  // null key.
  HKEY Create(HKEY root, const char16_t* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    return key;
  }
  static LONG SetDword(HKEY key, const char16_t* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  // The byte count includes the terminator: "Velora" is 6 characters, so (6 + 1) * 2 = 14 bytes.
  static LONG SetText(HKEY key, const char16_t* name, const std::u16string& text) {
    return RegSetValueExW(
        key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>((text.size() + 1) * 2));
  }
  // Enumerates by index until any call fails, so ERROR_NO_MORE_ITEMS and ERROR_MORE_DATA both end
  // the list. The names come back in the order the registry reports them.
  static std::vector<std::u16string> SubKeys(HKEY key) {
    std::vector<std::u16string> names;
    char16_t name[256];
    for (DWORD i = 0;; ++i) {
      // The size is in and out: the call replaces it with the name's length in characters, so it
      // must be reset to the buffer's capacity before each index.
      DWORD size = 256;
      if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      // Builds from the returned length rather than from the terminator.
      names.emplace_back(name, size);
    }
    return names;
  }
};

// The second set, differently cased, replaces the first value's data but not its stored name. The
// leading backslash and the other casing in the reopened path still find the same key.
TEST_F(RegistryTest, KeyPathsAndValueNamesIgnoreCaseAndKeepTheFirstCase) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora");
  ASSERT_EQ(SetDword(key, u"EnableLandscape", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"ENABLELANDSCAPE", 2), ERROR_SUCCESS);
  RegCloseKey(key);

  HKEY again = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(
      RegCreateKeyExW(HKEY_CURRENT_USER, u"\\SOFTWARE\\zeq\\VELORA", 0, nullptr, 0, 0, nullptr, &again, &disposition),
      ERROR_SUCCESS);
  // The disposition shows that the existing key was opened and no second key was made.
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  DWORD value = 0, size = sizeof value, type = 0;
  ASSERT_EQ(RegQueryValueExW(again, u"enablelandscape", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 2u);

  char16_t name[64];
  DWORD nameSize = 64;
  // Index 0 is the only value, and it still carries the spelling from the first set.
  ASSERT_EQ(RegEnumValueW(again, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, nameSize), u"EnableLandscape");
  RegCloseKey(again);

  HKEY zeq = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software", 0, KEY_READ, &zeq), ERROR_SUCCESS);
  // The subkey keeps its created spelling "Zeq" even though its parent was opened as "software".
  EXPECT_EQ(SubKeys(zeq), std::vector<std::u16string>{u"Zeq"});
  RegCloseKey(zeq);
}

TEST_F(RegistryTest, TreesAreSeparate) {
  HKEY user = Create(HKEY_CURRENT_USER, u"Software\\Zeq");
  ASSERT_EQ(SetDword(user, u"X", 1), ERROR_SUCCESS);
  HKEY machine = nullptr;
  // The same path made under HKEY_CURRENT_USER does not exist under HKEY_LOCAL_MACHINE.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Zeq", 0, KEY_READ, &machine), ERROR_FILE_NOT_FOUND);
  RegCloseKey(user);
}

// Each case gives whether a data buffer is passed, the size passed in, the expected result, the
// size written back and whether the text reached the buffer.
struct QueryCase {
  const char* what;
  bool passData;
  DWORD bufferSize;
  LONG expected;
  DWORD expectedSize;
  bool copied;
};

class RegistryQueryTest : public RegistryTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(RegistryQueryTest, SizesTypesAndShortBuffers) {
  const auto& c = GetParam();
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"Software\\Zeq\\Velora");
  ASSERT_EQ(SetText(key, u"Title", u"Velora"), ERROR_SUCCESS);  // 14 bytes with terminator

  // Filled with 0xEE so a call that must not write can be seen to have left the buffer alone.
  std::vector<BYTE> buffer(32, 0xEE);
  DWORD type = 0, size = c.bufferSize;
  EXPECT_EQ(RegQueryValueExW(key, u"Title", nullptr, &type, c.passData ? buffer.data() : nullptr, &size), c.expected)
      << c.what;
  // The type is reported in every case, including those that copy nothing.
  EXPECT_EQ(type, REG_SZ) << c.what;
  EXPECT_EQ(size, c.expectedSize) << c.what;
  if (c.copied) {
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer.data())), u"Velora") << c.what;
  } else {
    EXPECT_EQ(buffer[0], 0xEE) << c.what << ": a short buffer stays untouched";
  }
  RegCloseKey(key);
}

// With no data pointer, size 0 asks only for the size and succeeds with 14. A buffer of 13 or 0
// bytes gets ERROR_MORE_DATA with the 14 needed, and nothing is copied.
INSTANTIATE_TEST_SUITE_P(Cases, RegistryQueryTest,
                         ::testing::Values(QueryCase{"size only", false, 0, ERROR_SUCCESS, 14, false},
                                           QueryCase{"exact buffer", true, 14, ERROR_SUCCESS, 14, true},
                                           QueryCase{"large buffer", true, 32, ERROR_SUCCESS, 14, true},
                                           QueryCase{"short by one", true, 13, ERROR_MORE_DATA, 14, false},
                                           QueryCase{"empty buffer", true, 0, ERROR_MORE_DATA, 14, false}));

TEST_F(RegistryTest, MissingKeysAndValuesAreNotFound) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Nowhere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  key = Create(HKEY_CURRENT_USER, u"Somewhere");
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key, u"Nothing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(key, u"Nothing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  // A second close of the same handle, and any later use of it, gives ERROR_INVALID_HANDLE.
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegQueryValueExW(key, u"Nothing", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, DefaultValueHasTheEmptyName) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zeq");
  // A null name set here is read back with the empty name u"", so both name the key's default
  // value.
  ASSERT_EQ(SetText(key, nullptr, u"default"), ERROR_SUCCESS);
  char16_t text[16];
  DWORD size = sizeof text;
  ASSERT_EQ(RegQueryValueExW(key, u"", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"default");
  RegCloseKey(key);
}

TEST_F(RegistryTest, EnumerationByIndexEndsWithNoMoreItems) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora");
  // Subkeys are created in the order pages, Music, Launcher, and values as b then A.
  for (const auto* sub : {u"pages", u"Music", u"Launcher"}) RegCloseKey(Create(key, sub));
  ASSERT_EQ(SetDword(key, u"b", 2), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"A", 1), ERROR_SUCCESS);

  // Enumeration sorts ignoring case: Launcher, Music, pages, whatever order they were made in.
  EXPECT_EQ(SubKeys(key), (std::vector<std::u16string>{u"Launcher", u"Music", u"pages"}));

  char16_t name[8];
  DWORD nameSize = 8, value = 0, valueSize = sizeof value, type = 0;
  // Values sort the same way, so index 0 is "A" and index 1 is "b".
  ASSERT_EQ(RegEnumValueW(key, 1, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(&value), &valueSize),
            ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(name, nameSize), u"b");
  EXPECT_EQ(value, 2u);
  nameSize = 8;
  // Index 2 is past the two values, so the call ends with ERROR_NO_MORE_ITEMS rather than an
  // error.
  EXPECT_EQ(RegEnumValueW(key, 2, name, &nameSize, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  char16_t small[4];
  DWORD smallSize = 4;
  // "Launcher" needs 8 characters, so a 4-character buffer gets ERROR_MORE_DATA.
  EXPECT_EQ(RegEnumKeyExW(key, 0, small, &smallSize, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxValueName = 0, maxValue = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key,
                             nullptr,
                             nullptr,
                             nullptr,
                             &subKeys,
                             &maxSubKey,
                             nullptr,
                             &values,
                             &maxValueName,
                             &maxValue,
                             nullptr,
                             nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 3u);
  // The maxima are the 8 characters of "Launcher" without a terminator, 1 character for "A" or
  // "b", and 4 bytes for a DWORD.
  EXPECT_EQ(maxSubKey, 8u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(maxValueName, 1u);
  EXPECT_EQ(maxValue, 4u);
  RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingAKeyTakesItsSubtreeAndLeavesOpenHandlesDead) {
  HKEY top = Create(HKEY_CURRENT_USER, u"Software\\Zeq");
  HKEY deep = Create(top, u"Velora\\Music");
  ASSERT_EQ(SetDword(deep, u"Volume", 3), ERROR_SUCCESS);
  // An empty subkey name, meaning the key itself, is refused with ERROR_ACCESS_DENIED.
  EXPECT_EQ(RegDeleteKeyW(top, u""), ERROR_ACCESS_DENIED);
  // The name matches "Velora" ignoring case, and the deletion takes Music and its value with it.
  ASSERT_EQ(RegDeleteKeyW(top, u"VELORA"), ERROR_SUCCESS);

  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyExW(top, u"Velora", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(SetDword(deep, u"Volume", 4), ERROR_SUCCESS) << "a deleted key takes no values";
  // Re-creating the key does not bring the old handle back to life.
  HKEY recreated = Create(top, u"Velora\\Music");
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(recreated, u"Volume", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  // The old handle still fails after the path exists again.
  EXPECT_NE(SetDword(deep, u"Volume", 5), ERROR_SUCCESS);
  for (HKEY k : {top, deep, recreated}) RegCloseKey(k);
}

TEST_F(RegistryTest, OverlongKeyNamesAreRefused) {
  // 256 characters is over the longest accepted key name.
  const std::u16string longName(256, u'k');
  HKEY key = nullptr;
  EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, longName.c_str(), 0, nullptr, 0, 0, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER);
  const std::u16string path = u"Software\\" + longName;
  const DWORD number = 1;
  // A value is given as a name, a type and a byte span over its data.
  const ce::RegistryValue value{u"N", REG_DWORD, {reinterpret_cast<const uint8_t*>(&number), sizeof number}};
  EXPECT_EQ(ce::RegistrySetValues(HKEY_CURRENT_USER, path.c_str(), {&value, 1}),
            HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
  // The check lists the subkeys of HKEY_CURRENT_USER itself. It is empty, so even "Software" was
  // not made before the long name was refused.
  EXPECT_TRUE(ce::RegistrySubKeyNames(HKEY_CURRENT_USER, nullptr).empty()) << "no part of the path is made";
}

TEST_F(RegistryTest, ValuesSurviveReopeningTheDeviceRoot) {
  HKEY key = Create(HKEY_LOCAL_MACHINE, u"System\\State");
  ASSERT_EQ(SetDword(key, u"Battery", 80), ERROR_SUCCESS);
  // The key is flushed before the root is switched, so the later read comes from registry.db.
  ASSERT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  RegCloseKey(key);

  velora::testing::TempDeviceRoot other;  // switches every stand-in to a fresh root
  DWORD value = 0;
  // The fresh root has no such value.
  EXPECT_NE(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Battery", &value), S_OK);
  // Pointing back at the fixture's root brings back the 80 that was flushed.
  ce::SetDeviceRoot(device_.path());
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State", u"Battery", &value), S_OK);
  EXPECT_EQ(value, 80u);
}

TEST_F(RegistryTest, ADeviceRootMadeLaterIsUsedOnceItExists) {
  const auto later = device_.path() / "later";
  ce::SetDeviceRoot(later);
  // The root is looked up at each call, not when it is set. While the folder is missing the error
  // is ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Key", u"V", 1), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
      << "a missing root is no damaged registry, and no missing key";
  std::filesystem::create_directories(later);
  // Once the folder exists, the same call succeeds and makes registry.db there.
  EXPECT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Key", u"V", 1), S_OK);
  EXPECT_TRUE(std::filesystem::exists(later / "registry.db"));
}

// Each case gives the stored type and bytes, and whether the DWORD and string getters should
// succeed on them.
struct ServiceCase {
  const char* what;
  DWORD type;
  std::vector<BYTE> data;
  bool dwordReads;
  bool stringReads;
};

class RegistryServicesTest : public RegistryTest, public ::testing::WithParamInterface<ServiceCase> {};

TEST_P(RegistryServicesTest, TypedReadsTakeOnlyTheirType) {
  const auto& c = GetParam();
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora");
  ASSERT_EQ(RegSetValueExW(key, u"V", 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), ERROR_SUCCESS);
  RegCloseKey(key);
  DWORD number = 77;
  char16_t text[8] = u"unset";
  // A DWORD read succeeds only for REG_DWORD with exactly 4 bytes, and the 2-byte case is refused.
  EXPECT_EQ(SUCCEEDED(RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"V", &number)), c.dwordReads)
      << c.what;
  // The string getter takes REG_SZ whether or not the stored bytes end in a terminator.
  EXPECT_EQ(SUCCEEDED(RegistryGetString(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"V", text, 8)), c.stringReads)
      << c.what;
  if (!c.dwordReads) {
    // A refused DWORD read leaves the caller's 77 in place.
    EXPECT_EQ(number, 77u) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistryServicesTest,
                         ::testing::Values(ServiceCase{"dword", REG_DWORD, {7, 0, 0, 0}, true, false},
                                           ServiceCase{"short dword", REG_DWORD, {7, 0}, false, false},
                                           ServiceCase{"text", REG_SZ, {'h', 0, 'i', 0, 0, 0}, false, true},
                                           ServiceCase{
                                               "text without terminator", REG_SZ, {'h', 0, 'i', 0}, false, true},
                                           ServiceCase{"binary", REG_BINARY, {1, 2, 3, 4}, false, false}));

TEST_F(RegistryTest, ServiceHelpersCreateKeysAndRefuseShortBuffers) {
  // The setters create the missing path Software\Zeq\New.
  ASSERT_EQ(RegistrySetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\New", u"N", 9), S_OK);
  ASSERT_EQ(RegistrySetString(HKEY_CURRENT_USER, u"Software\\Zeq\\New", u"T", u"12345678"), S_OK);
  DWORD n = 0;
  // The getters match the key path and the value name ignoring case.
  EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"software\\zeq\\new", u"n", &n), S_OK);
  EXPECT_EQ(n, 9u);
  char16_t exact[9], shorter[8];
  // "12345678" needs 9 characters with its terminator, so 9 fits. At 280, 8 characters fail with
  // ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, u"Software\\Zeq\\New", u"T", exact, 9), S_OK);
  EXPECT_EQ(std::u16string(exact), u"12345678");
  EXPECT_EQ(RegistryGetString(HKEY_CURRENT_USER, u"Software\\Zeq\\New", u"T", shorter, 8),
            HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
  // A missing key comes back as the HRESULT form of ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Missing", u"N", &n),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

// A batch replaces values of the same name, changing their type if need be. It adds the values it
// names and leaves the others alone.
TEST_F(RegistryTest, ValuesSetTogetherReplaceAndAddToTheKeysValues) {
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zeq\\Batch");
  ASSERT_EQ(SetDword(key, u"Kept", 1), ERROR_SUCCESS);
  ASSERT_EQ(SetText(key, u"Replaced", u"old"), ERROR_SUCCESS);
  // The top bit is set, so the read must return all 32 bits unchanged.
  const DWORD number = 0x80000000;
  const std::u16string text = u"new";
  const ce::RegistryValue values[] = {
      {u"replaced", REG_DWORD, {reinterpret_cast<const uint8_t*>(&number), sizeof number}},
      {nullptr, REG_SZ, {reinterpret_cast<const uint8_t*>(text.c_str()), (text.size() + 1) * sizeof(char16_t)}},
  };
  ASSERT_EQ(ce::RegistrySetValues(HKEY_CURRENT_USER, u"Software\\Zeq\\Batch", values), S_OK);

  DWORD read = 0;
  // A null subkey path reads from the handle's own key, which was opened before the batch and sees
  // its changes.
  EXPECT_EQ(RegistryGetDWORD(key, nullptr, u"Kept", &read), S_OK);
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(RegistryGetDWORD(key, nullptr, u"Replaced", &read), S_OK) << "a text value became a number";
  EXPECT_EQ(read, number);
  std::u16string stored;
  EXPECT_EQ(ce::RegistryReadString(key, nullptr, u"", &stored), S_OK) << "the default value";
  EXPECT_EQ(stored, text);
  RegCloseKey(key);
}

TEST_F(RegistryTest, ValuesSetTogetherOnAMissingKeyCreateItsWholePath) {
  const DWORD number = 7;
  const ce::RegistryValue value{u"N", REG_DWORD, {reinterpret_cast<const uint8_t*>(&number), sizeof number}};
  // Software\New\Deep is made whole under HKEY_LOCAL_MACHINE only, and the user tree stays without
  // it.
  ASSERT_EQ(ce::RegistrySetValues(HKEY_LOCAL_MACHINE, u"Software\\New\\Deep", {&value, 1}), S_OK);
  DWORD read = 0;
  EXPECT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"Software\\New\\Deep", u"N", &read), S_OK);
  EXPECT_EQ(read, number);
  EXPECT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\New\\Deep", u"N", &read),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

// Each case gives the stored type and bytes, the expected result and the text expected afterwards.
struct ReadStringCase {
  const char* what;
  DWORD type;
  std::vector<BYTE> data;
  HRESULT result;
  std::u16string text;
};

// Gives the string's bytes, two per character, with no terminator added. A string built with an
// explicit length of 7 carries its terminator into those bytes.
std::vector<BYTE> Bytes(const std::u16string& text) {
  const auto* first = reinterpret_cast<const BYTE*>(text.data());
  return {first, first + text.size() * sizeof(char16_t)};
}

class RegistryReadStringTest : public RegistryTest, public ::testing::WithParamInterface<ReadStringCase> {};

TEST_P(RegistryReadStringTest, ReadsTheTextAtItsOwnSize) {
  const auto& c = GetParam();
  HKEY key = Create(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora");
  ASSERT_EQ(RegSetValueExW(key, u"V", 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), ERROR_SUCCESS);
  RegCloseKey(key);
  std::u16string text = u"unset";
  // The output string is sized from the stored data, so no caller buffer limits it.
  EXPECT_EQ(ce::RegistryReadString(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"V", &text), c.result) << c.what;
  EXPECT_EQ(text, c.text) << c.what;
}

// A 3-byte value keeps only its whole first character, "h", and an embedded terminator ends the
// text at "ab". Empty data reads as "" and REG_EXPAND_SZ comes back unexpanded. A DWORD is refused
// with E_INVALIDARG and leaves the text as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryReadStringTest,
    ::testing::Values(ReadStringCase{"terminated", REG_SZ, Bytes(std::u16string(u"--home", 7)), S_OK, u"--home"},
                      ReadStringCase{"without terminator", REG_SZ, Bytes(u"--home"), S_OK, u"--home"},
                      ReadStringCase{
                          "up to the first terminator", REG_SZ, Bytes(std::u16string(u"ab\0cd", 5)), S_OK, u"ab"},
                      ReadStringCase{"odd byte count", REG_SZ, {'h', 0, 'i'}, S_OK, u"h"},
                      ReadStringCase{"empty", REG_SZ, {}, S_OK, u""},
                      ReadStringCase{"expandable", REG_EXPAND_SZ, Bytes(u"%TEMP%"), S_OK, u"%TEMP%"},
                      ReadStringCase{"longer than any buffer the shell had",
                                     REG_SZ,
                                     Bytes(std::u16string(150000, u'x')),
                                     S_OK,
                                     std::u16string(150000, u'x')},
                      ReadStringCase{"dword", REG_DWORD, {7, 0, 0, 0}, E_INVALIDARG, u"unset"}));

// A missing value gives the HRESULT form of ERROR_FILE_NOT_FOUND and does not touch the caller's
// text.
TEST_F(RegistryTest, ReadingAMissingStringSaysSoAndLeavesTheText) {
  std::u16string text = u"unset";
  EXPECT_EQ(ce::RegistryReadString(HKEY_CURRENT_USER, u"Software\\Zeq", u"Missing", &text),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(text, u"unset");
}

}  // namespace
