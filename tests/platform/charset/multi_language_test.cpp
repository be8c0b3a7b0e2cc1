// The multi-language object: charset names to code pages, and conversion
// between code pages.
#include "platform/charset/multi_language.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/errors.h"

namespace {

// A charset name with the expected result, family code page and internet encoding. On E_INVALIDARG
// the expected fields are the 7s the test presets.
struct CharsetCase {
  const char16_t* charset;
  HRESULT result;
  UINT family;
  UINT encoding;
};

class CharsetInfoTest : public ::testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetInfoTest, AnswersTheFamilyCodePage) {
  const CharsetCase& c = GetParam();
  // Both fields start at 7, so a failed lookup is seen to leave them unchanged.
  MIMECSETINFO info{7, 7};
  EXPECT_EQ(MultiLanguage().GetCharsetInfo(c.charset, &info), c.result);
  EXPECT_EQ(info.uiCodePage, c.family);
  EXPECT_EQ(info.uiInternetEncoding, c.encoding);
}

// Each encoding maps to the family code page of its script: both Japanese encodings to 932, KOI8-R
// to 1251. An unknown or empty name fails.
INSTANTIATE_TEST_SUITE_P(
    Charsets, CharsetInfoTest,
    ::testing::Values(CharsetCase{u"iso-2022-jp", S_OK, 932, 50220}, CharsetCase{u"euc-jp", S_OK, 932, 51932},
                      CharsetCase{u"KOI8-R", S_OK, 1251, 20866}, CharsetCase{u"iso-8859-1", S_OK, 1252, 1252},
                      CharsetCase{u"utf-8", S_OK, 65001, 65001}, CharsetCase{u"x-unknown", E_INVALIDARG, 7, 7},
                      CharsetCase{u"", E_INVALIDARG, 7, 7}));

TEST(MultiLanguageTest, ConvertsKoi8rToWindows1251) {
  const MultiLanguage language;
  EXPECT_EQ(language.IsConvertible(20866, 1251), S_OK);
  const std::string koi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";  // "Привет"
  UINT sourceSize = static_cast<UINT>(koi8.size());
  UINT needed = 0;
  DWORD mode = 0;
  const auto* source = reinterpret_cast<const uint8_t*>(koi8.data());
  // With a null destination the call only reports the size needed in needed. sourceSize and mode
  // are passed by pointer to both calls, and the second call gets the same source.
  ASSERT_EQ(language.ConvertString(&mode, 20866, 1251, source, &sourceSize, nullptr, &needed), S_OK);
  ASSERT_EQ(needed, 6u);
  std::string converted(needed, '\0');
  UINT written = needed;
  ASSERT_EQ(language.ConvertString(
                &mode, 20866, 1251, source, &sourceSize, reinterpret_cast<uint8_t*>(converted.data()), &written),
            S_OK);
  EXPECT_EQ(written, 6u);
  EXPECT_EQ(converted, "\xCF\xF0\xE8\xE2\xE5\xF2");
}

TEST(MultiLanguageTest, ACodePageTheDeviceLacksDoesNotConvert) {
  const MultiLanguage language;
  EXPECT_EQ(language.IsConvertible(20866, 4242), S_FALSE);
  EXPECT_EQ(language.IsConvertible(4242, 1251), S_FALSE);
  const uint8_t byte = 'a';
  UINT size = 1, needed = 0;
  DWORD mode = 0;
  // Where IsConvertible answers S_FALSE, ConvertString fails with E_FAIL.
  EXPECT_EQ(language.ConvertString(&mode, 4242, 1251, &byte, &size, nullptr, &needed), E_FAIL);
}

}  // namespace
