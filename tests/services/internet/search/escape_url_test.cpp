/*
 * Checks EscapeUrl in its two modes. QueryComponent percent-escapes everything except letters,
 * digits and -._~, including the URL delimiters. Address keeps the delimiters and escapes only
 * space, control characters and non-ASCII. Non-ASCII text is written as its UTF-8 bytes in
 * upper-case hex, and a lone surrogate is written as U+FFFD.
 */
#include "services/internet/search/escape_url.h"

#include <gtest/gtest.h>

namespace {

using Velora::Services::google_suggestion::EscapeUrl;
using Velora::Services::google_suggestion::UrlPart;

struct EscapeCase {
  const char* name;
  std::u16string text;
  UrlPart part;
  std::u16string escaped;
};

class EscapeUrlTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeUrlTest, EscapesAsThePartAllows) {
  EXPECT_EQ(EscapeUrl(GetParam().text, GetParam().part), GetParam().escaped);
}

// In "50% off" the percent sign becomes %25 and the space becomes %20, so text that already
// contains a percent is escaped again, never taken as an escape.
INSTANTIATE_TEST_SUITE_P(
    Parts, EscapeUrlTest,
    ::testing::Values(
        EscapeCase{"UnreservedStay", u"AZaz09-._~", UrlPart::QueryComponent, u"AZaz09-._~"},
        EscapeCase{"DelimitersOfAQuery", u"a&b=c+d?e#f", UrlPart::QueryComponent, u"a%26b%3Dc%2Bd%3Fe%23f"},
        EscapeCase{"SpaceAndPercent", u"50% off", UrlPart::QueryComponent, u"50%25%20off"},
        EscapeCase{"SlashAndColon", u"a/b:c", UrlPart::QueryComponent, u"a%2Fb%3Ac"},
        EscapeCase{"TwoByteUtf8UpperHex", u"\u00e9", UrlPart::QueryComponent, u"%C3%A9"},
        EscapeCase{"ThreeByteUtf8", u"\u20ac", UrlPart::QueryComponent, u"%E2%82%AC"},
        EscapeCase{"SurrogatePair", u"\U0001F600", UrlPart::QueryComponent, u"%F0%9F%98%80"},
        EscapeCase{"LoneSurrogateIsReplacement", std::u16string(1, u'\xD800'), UrlPart::QueryComponent, u"%EF%BF%BD"},
        EscapeCase{"ControlsInAComponent", u"a\tb\nc", UrlPart::QueryComponent, u"a%09b%0Ac"},
        EscapeCase{"AddressKeepsItsDelimiters",
                   u"https://h.invalid/m?a=1&b=2#x",
                   UrlPart::Address,
                   u"https://h.invalid/m?a=1&b=2#x"},
        EscapeCase{"AddressEscapesSpaceAndControls", u"/s?q=a b\x7f\x01", UrlPart::Address, u"/s?q=a%20b%7F%01"},
        EscapeCase{"AddressEscapesNonAscii", u"/caf\u00e9", UrlPart::Address, u"/caf%C3%A9"},
        EscapeCase{"EmptyText", u"", UrlPart::QueryComponent, u""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
