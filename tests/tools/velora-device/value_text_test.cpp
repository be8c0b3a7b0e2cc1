/*
 * Checks the conversion between a type word plus command-line text and registry value bytes, and
 * the way back to the text that get and list print. ParseTypedValue yields a registry type and its
 * bytes, or nothing plus an error message. FormatData renders a type and its bytes as text. Each
 * row is parsed and then printed again, so one row pins both directions.
 */
#include "tools/velora-device/value_text.h"

#include <gtest/gtest.h>

namespace {

using velora::device::FormatData;
using velora::device::ParseTypedValue;

// One table row: regType, data and printed are checked only when valid says parsing must succeed.
struct ValueCase {
  std::string type;
  std::string text;
  bool valid;
  DWORD regType;
  std::vector<uint8_t> data;
  std::string printed;  // what get/list print back
};

class ValueTextTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueTextTest, ParsesAndPrintsBack) {
  const auto& c = GetParam();
  std::string error;
  const auto value = ParseTypedValue(c.type, c.text, &error);
  ASSERT_EQ(value.has_value(), c.valid) << c.type << " " << c.text << ": " << error;
  if (!c.valid) {
    // A rejected text must still come with a reason in the error string.
    EXPECT_FALSE(error.empty());
    return;
  }
  EXPECT_EQ(value->type, c.regType);
  EXPECT_EQ(value->data, c.data);
  EXPECT_EQ(FormatData(value->type, value->data), c.printed);
}

// dword takes decimal or 0x hex up to 4294967295 and refuses overflow, a sign, trailing letters
// and empty text. sz becomes little-endian UTF-16 with a two-byte terminator, so "hi" is six bytes
// and "" is two, and it refuses bytes that are not UTF-8, tabs and line breaks. binary takes an
// even count of hex digits in either case and prints lowercase. qword is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueTextTest,
    ::testing::Values(ValueCase{"dword", "7", true, REG_DWORD, {7, 0, 0, 0}, "7"},
                      ValueCase{"dword", "4294967295", true, REG_DWORD, {255, 255, 255, 255}, "4294967295"},
                      ValueCase{"dword", "0x10", true, REG_DWORD, {16, 0, 0, 0}, "16"},
                      ValueCase{"dword", "4294967296", false, 0, {}, ""}, ValueCase{"dword", "-1", false, 0, {}, ""},
                      ValueCase{"dword", "12abc", false, 0, {}, ""}, ValueCase{"dword", "", false, 0, {}, ""},
                      ValueCase{"sz", "hi", true, REG_SZ, {'h', 0, 'i', 0, 0, 0}, "hi"},
                      ValueCase{"sz", "", true, REG_SZ, {0, 0}, ""},
                      ValueCase{"sz", "\xE4\xB8\xAD", true, REG_SZ, {0x2D, 0x4E, 0, 0}, "\xE4\xB8\xAD"},
                      ValueCase{"sz", "\xFF", false, 0, {}, ""}, ValueCase{"sz", "a\tb", false, 0, {}, ""},
                      ValueCase{"sz", "a\nb", false, 0, {}, ""}, ValueCase{"sz", "a\r", false, 0, {}, ""},
                      ValueCase{"binary", "00Ff10", true, REG_BINARY, {0, 255, 16}, "00ff10"},
                      ValueCase{"binary", "", true, REG_BINARY, {}, ""}, ValueCase{"binary", "abc", false, 0, {}, ""},
                      ValueCase{"binary", "zz", false, 0, {}, ""}, ValueCase{"qword", "1", false, 0, {}, ""}));

TEST(ValueText, OtherTypesPrintAsHexAndByName) {
  EXPECT_EQ(FormatData(REG_DWORD, {1, 2}), "0102") << "a DWORD of the wrong size is shown as bytes";
  EXPECT_EQ(FormatData(REG_MULTI_SZ, {'a', 0, 0, 0}), "61000000");
  EXPECT_EQ(velora::device::TypeName(REG_MULTI_SZ), "multi_sz");
  EXPECT_EQ(velora::device::TypeName(42), "type42");
  EXPECT_FALSE(velora::device::ParseRoot("HKCR").has_value());
}

}  // namespace
