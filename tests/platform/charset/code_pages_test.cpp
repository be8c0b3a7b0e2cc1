// The code-page functions: what each code page the device has reads as, and
// how a call fails, as the phone's functions report it.
#include "platform/charset/code_pages.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/locale.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/system_language.h"
#include "tests/support/device_fixture.h"

namespace {

// One decoding: code page, flags, input bytes, and either the expected text or the error a failure
// leaves. An empty expected text therefore always means the call must fail.
struct Decoding {
  const char* what;
  UINT codePage;
  DWORD flags;
  std::string bytes;
  std::u16string text;  // empty: the call fails
  DWORD error;          // the last error after a failure
};

class MultiByteToWideCharTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<Decoding> {};

TEST_P(MultiByteToWideCharTest, ReadsTheBytes) {
  const Decoding& c = GetParam();
  // Cleared first, so the last check shows that a successful call leaves the last error at 0.
  SetLastError(0);
  const int count = static_cast<int>(c.bytes.size());
  // With no output buffer the call returns the count of UTF-16 units needed. That count sizes the
  // buffer for the second call.
  const int needed = MultiByteToWideChar(c.codePage, c.flags, c.bytes.data(), count, nullptr, 0);
  if (c.text.empty()) {
    EXPECT_EQ(needed, 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    return;
  }
  ASSERT_EQ(needed, static_cast<int>(c.text.size())) << c.what;
  std::u16string text(static_cast<size_t>(needed), u'\0');
  EXPECT_EQ(MultiByteToWideChar(c.codePage, c.flags, c.bytes.data(), count, text.data(), needed), needed);
  EXPECT_EQ(text, c.text) << c.what;
  EXPECT_EQ(GetLastError(), 0u) << c.what;
}

// An unknown code page and empty input fail with ERROR_INVALID_PARAMETER, and any flag but
// MB_ERR_INVALID_CHARS gives ERROR_INVALID_FLAGS. Bad UTF-8 fails under the strict flag and is
// replaced without it. 50220 and 50221 read the same bytes alike.
INSTANTIATE_TEST_SUITE_P(
    CodePages, MultiByteToWideCharTest,
    ::testing::Values(
        Decoding{"UTF-8", CP_UTF8, MB_ERR_INVALID_CHARS, "h\xC3\xA9", u"h\u00E9", 0},
        Decoding{"bad UTF-8, strictly", CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3", u"", ERROR_NO_UNICODE_TRANSLATION},
        Decoding{"bad UTF-8, replaced", CP_UTF8, 0, "a\xC3(", u"a\uFFFD(", 0},
        Decoding{"the ANSI code page is 1252 by default", CP_ACP, 0, "\xE9\x80", u"\u00E9\u20AC", 0},
        Decoding{"the OEM code page is 437", CP_OEMCP, 0, "\x82", u"\u00E9", 0},
        Decoding{"Japanese", 932, MB_ERR_INVALID_CHARS, "\x82\xA0", u"\u3042", 0},
        Decoding{"ISO-2022-JP", 50220, MB_ERR_INVALID_CHARS, "\x1B$B$\"\x1B(B", u"\u3042", 0},
        Decoding{"ISO-2022-JP by its other name", 50221, MB_ERR_INVALID_CHARS, "\x1B$B$\"\x1B(B", u"\u3042", 0},
        Decoding{"EUC-JP", 51932, MB_ERR_INVALID_CHARS, "\xA4\xA2", u"\u3042", 0},
        Decoding{"Cyrillic", 1251, MB_ERR_INVALID_CHARS, "\xE0", u"\u0430", 0},
        Decoding{"KOI8-R", 20866, MB_ERR_INVALID_CHARS, "\xC1", u"\u0430", 0},
        Decoding{"KOI8-U", 21866, MB_ERR_INVALID_CHARS, "\xA4", u"\u0454", 0},
        Decoding{"UTF-7", CP_UTF7, 0, "+AOk-", u"\u00E9", 0},
        Decoding{"a code page the device lacks", 12345, 0, "a", u"", ERROR_INVALID_PARAMETER},
        Decoding{"flags other than the strict one", CP_UTF8, 1, "a", u"", ERROR_INVALID_FLAGS},
        Decoding{"no bytes", CP_UTF8, 0, "", u"", ERROR_INVALID_PARAMETER}));

using CodePagesTest = velora::testing::DeviceTest;

TEST_F(CodePagesTest, TheAnsiCodePageIsTheDevicesSetting) {
  // Setting the ANSI code page value under the system language key switches GetACP, and every
  // CP_ACP conversion, to 1251.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, charset::kAnsiCodePageValue, 1251), S_OK);
  EXPECT_EQ(GetACP(), 1251u);
  char16_t unit = 0;
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xE0", 1, &unit, 1), 1);
  EXPECT_EQ(unit, u'\u0430');
}

TEST_F(CodePagesTest, ACountOfMinusOneReadsTheTerminatorToo) {
  char16_t text[4] = {u'x', u'x', u'x', u'x'};
  // A count of -1 reads up to and including the terminator, so "ab" gives 3 units.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, text, 4), 3);
  EXPECT_EQ(std::u16string(text, 3), std::u16string(u"ab\0", 3));
}

TEST_F(CodePagesTest, ABufferTooSmallIsRefusedUntouched) {
  char16_t text[2] = {u'x', u'x'};
  SetLastError(0);
  // "abc" needs 3 units and only 2 fit. The call returns 0 and writes nothing, not even a prefix.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 3, text, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(text, 2), u"xx");
}

TEST_F(CodePagesTest, ValidCodePagesAreTheOnesThatConvert) {
  // 0 and 1 are CP_ACP and CP_OEMCP, and 65000 and 65001 are UTF-7 and UTF-8. Every code page
  // valid here is also one the decoding cases convert.
  for (const UINT codePage : {0u, 1u, 932u, 1251u, 1252u, 20866u, 21866u, 50220u, 50221u, 51932u, 65000u, 65001u}) {
    EXPECT_TRUE(IsValidCodePage(codePage)) << codePage;
  }
  for (const UINT codePage : {2u, 1200u, 12345u}) EXPECT_FALSE(IsValidCodePage(codePage)) << codePage;
}

TEST_F(CodePagesTest, WideTextGoesOutAsUtf8WithLoneSurrogatesReplaced) {
  const char16_t text[] = u"\u00E9\xD800z";
  char bytes[8] = {};
  // é takes 2 bytes, the lone surrogate becomes the 3-byte replacement character, and z takes 1,
  // so 6 in all.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 3, nullptr, 0), 6);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, 3, bytes, 8), 6);
  EXPECT_EQ(std::string(bytes, 6), "\xC3\xA9\xEF\xBF\xBDz");
  SetLastError(0);
  // The same text toward 1252 is refused as an invalid parameter.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, text, 3, bytes, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
