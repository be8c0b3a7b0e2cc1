/*
 * Tests how ParseRegistrySeed turns seed text into keys, each with a root, a path and its values,
 * and how ApplyRegistrySeed writes those keys to the device's registry. A key starts with a
 * bracketed "[ROOT\path]" line, and each value line under it reads name, tab, type, tab, data. The
 * parser skips "#" comments, blank lines, CRLF endings and a leading byte order mark. Bad input
 * makes ParseRegistrySeed return nothing and fill the error with text that starts "line N:",
 * naming the line at fault. Only the last test touches the registry; the others parse text alone.
 */
#include "tools/velora-device/registry_seed.h"

#include <gtest/gtest.h>

#include "tests/support/device_fixture.h"

namespace {

using velora::device::kMaxSeedKeyDepth;
using velora::device::ParseRegistrySeed;
using namespace std::string_literals;

// "[HKCU\\A\\A...]" with `depth` names under the root.
std::string KeyLineOfDepth(size_t depth) {
  // For depth 2 this gives "[HKCU\A\A]" and a newline.
  std::string line = "[HKCU";
  for (size_t i = 0; i < depth; ++i) line += "\\A";
  return line + "]\n";
}

TEST(RegistrySeed, ReadsKeysValuesCommentsAndTheDefaultValue) {
  // Both "HKCU" and the long "HKEY_LOCAL_MACHINE" name a root; the line that starts with a tab
  // sets the key's unnamed default value, and "[HKLM\Empty]" is kept as a key without values.
  const std::string text =
      "# sample\r\n"
      "[HKCU\\Software\\Zeq\\Velora]\r\n"
      "EnableLandscape\tsz\tfalse\r\n"
      "\tsz\tdefault text\n"
      "\n"
      "[HKEY_LOCAL_MACHINE\\System\\State]\n"
      "Battery\tdword\t80\n"
      "[HKLM\\Empty]\n";
  std::string error;
  const auto keys = ParseRegistrySeed(text, &error);
  ASSERT_TRUE(keys) << error;
  ASSERT_EQ(keys->size(), 3u);
  EXPECT_EQ((*keys)[0].root, HKEY_CURRENT_USER);
  EXPECT_EQ((*keys)[0].path, u"Software\\Zeq\\Velora");
  ASSERT_EQ((*keys)[0].values.size(), 2u);
  EXPECT_EQ((*keys)[0].values[0].name, u"EnableLandscape");
  EXPECT_EQ((*keys)[0].values[1].name, u"");
  EXPECT_EQ((*keys)[1].root, HKEY_LOCAL_MACHINE);
  // A dword is stored as four bytes, low byte first: 80 gives 80, 0, 0, 0.
  EXPECT_EQ((*keys)[1].values[0].value.data, (std::vector<uint8_t>{80, 0, 0, 0}));
  EXPECT_TRUE((*keys)[2].values.empty());
}

TEST(RegistrySeed, SkipsAByteOrderMarkAtTheStart) {
  std::string error;
  // The three leading bytes are the UTF-8 byte order mark; without skipping them the first line
  // would not start with "[".
  const auto keys = ParseRegistrySeed("\xEF\xBB\xBF[HKCU\\A]\r\nName\tdword\t1\r\n", &error);
  ASSERT_TRUE(keys) << error;
  ASSERT_EQ(keys->size(), 1u);
  EXPECT_EQ((*keys)[0].path, u"A");
  ASSERT_EQ((*keys)[0].values.size(), 1u);
  EXPECT_EQ((*keys)[0].values[0].name, u"Name");
}

struct BadSeed {
  std::string text;
  std::string message;  // the start of the error
};

class BadSeedTest : public ::testing::TestWithParam<BadSeed> {};

TEST_P(BadSeedTest, NamesTheLine) {
  std::string error;
  EXPECT_FALSE(ParseRegistrySeed(GetParam().text, &error));
  // rfind(message, 0) returns 0 only when the error starts with the expected text.
  EXPECT_EQ(error.rfind(GetParam().message, 0), 0u) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSeedTest,
                         ::testing::Values(BadSeed{"Name\tdword\t1\n", "line 1: a value before"},
                                           BadSeed{"[HKCR\\Foo]\n", "line 1: a key starts"},
                                           BadSeed{"[HKCU\\A]\n# ok\nName dword 1\n", "line 3: a value is"},
                                           BadSeed{"[HKCU\\A]\nN\tdword\tlots\n", "line 2: not a 32-bit"},
                                           BadSeed{"[HKCU\\A]\nN\tsz\tone\ttwo\n", "line 2: text cannot contain"},
                                           BadSeed{"[HKCU\\A]\nN\tsz\tone\0two\n"s, "line 2: the line holds a NUL"},
                                           BadSeed{"[HKCU\\A]\nN\0ame\tdword\t1\n"s, "line 2: the line holds a NUL"},
                                           BadSeed{"[HKCU\\A\0B]\n"s, "line 1: the line holds a NUL"},
                                           BadSeed{"[HKCU\\A]\n\n# \0\n"s, "line 3: the line holds a NUL"},
                                           BadSeed{"\0"s, "line 1: the line holds a NUL"},
                                           BadSeed{"[HKCU\\A]\n" + KeyLineOfDepth(kMaxSeedKeyDepth + 1),
                                                   "line 2: a key is at most 512 levels deep"},
                                           BadSeed{KeyLineOfDepth(100000), "line 1: a key is at most 512 levels"}));

TEST(RegistrySeed, TakesAKeyAtTheDeepestLevelCountingNamesOnly) {
  // Empty names between separators are no levels, as the registry skips them.
  std::string spaced = "[HKCU\\";
  // Each "Name\\\\" adds a name followed by two backslashes, leaving an empty name between them,
  // so the key holds kMaxSeedKeyDepth names plus empty ones and must still be accepted.
  for (size_t i = 0; i < kMaxSeedKeyDepth; ++i) spaced += "Name\\\\";
  spaced += "]";
  for (const std::string& text : {spaced, KeyLineOfDepth(kMaxSeedKeyDepth)}) {
    std::string error;
    const auto keys = ParseRegistrySeed(text, &error);
    ASSERT_TRUE(keys) << error;
    EXPECT_EQ(keys->size(), 1u);
  }
}

using RegistrySeedOnDevice = velora::testing::DeviceTest;

TEST_F(RegistrySeedOnDevice, SeedIsWrittenToTheRegistry) {
  std::string error;
  const auto keys = ParseRegistrySeed("[HKCU\\Software\\Zeq\\Velora]\nDisableLogging\tdword\t1\n", &error);
  ASSERT_TRUE(keys);
  // Parsing alone writes nothing; ApplyRegistrySeed writes the keys, and the value is then read
  // back through the registry API.
  ASSERT_TRUE(velora::device::ApplyRegistrySeed(*keys, &error)) << error;
  DWORD value = 0;
  ASSERT_EQ(RegistryGetDWORD(HKEY_CURRENT_USER, u"Software\\Zeq\\Velora", u"DisableLogging", &value), S_OK);
  EXPECT_EQ(value, 1u);
}

}  // namespace
