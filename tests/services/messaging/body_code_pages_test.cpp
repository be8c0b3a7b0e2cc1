// Which code page a body is read in: a charset's code page, and the check
// that finds one the bytes are valid in.
#include <gtest/gtest.h>

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/system_language.h"
#include "platform/charset/code_page_names.h"
#include "services/messaging/code_page_conversion.h"
#include "services/messaging/find_valid_code_page.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::database::CharsetToCodePage;
using Velora::database::FindValidCodePage;

// One expected mapping from a charset name to a code page; 0 means no code page was found for the
// name.
struct CharsetCase {
  const char* charset;
  UINT codePage;
};

class CharsetToCodePageTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetToCodePageTest, AnswersTheFamily) {
  EXPECT_EQ(CharsetToCodePage(GetParam().charset), GetParam().codePage);
}

// koi8-r answers 1251 and iso-2022-jp answers 932, so a name can map to a code page other than its
// own charset's; an unknown name, a one-byte name and an empty one all answer 0.
INSTANTIATE_TEST_SUITE_P(Charsets, CharsetToCodePageTest,
                         ::testing::Values(CharsetCase{"UTF-8", 65001}, CharsetCase{"iso-2022-jp", 932},
                                           CharsetCase{"koi8-r", 1251}, CharsetCase{"iso-8859-1", 1252},
                                           CharsetCase{"x-unknown", 0}, CharsetCase{"\xE9", 0}, CharsetCase{"", 0}));

struct CheckCase {
  const char* what;
  UINT ansiCodePage;
  std::string bytes;
  // The code page passed in, which the check tries first.
  UINT given;
  bool found;
  UINT codePage;   // after the check
  int wideLength;  // after the check; -7 when untouched
};

class FindValidCodePageTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(FindValidCodePageTest, SettlesOnTheFirstThatFits) {
  const CheckCase& c = GetParam();
  // The device's ANSI code page is written before each call, since the fallback cases and the
  // Japanese cases depend on it.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, charset::kAnsiCodePageValue, c.ansiCodePage),
            S_OK);
  UINT codePage = c.given;
  // -7 is a value the check never writes, so a length left untouched stays visible.
  int wideLength = -7;
  EXPECT_EQ(FindValidCodePage(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), codePage, wideLength), c.found)
      << c.what;
  EXPECT_EQ(codePage, c.codePage) << c.what;
  EXPECT_EQ(wideLength, c.wideLength) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Candidates, FindValidCodePageTest,
    ::testing::Values(CheckCase{"valid in the given one", 1252, "abc", 65001, true, 65001, -7},
                      CheckCase{"not UTF-8: the ANSI code page", 1252, "a\xE9", 65001, true, 0, 2},
                      CheckCase{"a code page the device lacks", 1252, "abc", 12345, true, 0, 3},
                      CheckCase{"a cut Japanese character: the OEM code page", 932, "a\x82", 65001, true, 1, 2},
                      CheckCase{"valid Japanese text in the ANSI code page", 932, "\x82\xA0", 65001, true, 0, 1},
                      CheckCase{"no bytes", 1252, "", 65001, false, 65001, -7}));

// A null buffer answers false and leaves the code page as given, even with a size of 3.
TEST(FindValidCodePageTest, NoBufferIsNoCodePage) {
  UINT codePage = 65001;
  int wideLength = -7;
  EXPECT_FALSE(FindValidCodePage(nullptr, 3, codePage, wideLength));
  EXPECT_EQ(codePage, 65001u);
}

}  // namespace
