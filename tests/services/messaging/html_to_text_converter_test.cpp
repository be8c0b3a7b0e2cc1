// HTML to the text a message shows, on a device with each interface language.
#include "services/messaging/html_to_text_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/system_language.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::database::HtmlToTextConverter;

// Runs one conversion into a fresh string and hands back its text. A return other than 1 is
// reported, but the text is still compared, so a case can show both faults.
std::u16string Converted(const std::string& html) {
  Velora::string output;
  EXPECT_EQ(HtmlToTextConverter(&output).Convert(html.data(), static_cast<uint32_t>(html.size())), 1);
  return std::u16string(output.view());
}

struct TextCase {
  const char* what;
  std::string html;
  std::u16string text;
};

// These cases set no interface language; the case for &#65; expects the fixture's device to leave
// decimal references as written.
class HtmlToTextTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(HtmlToTextTest, ShowsTheText) { EXPECT_EQ(Converted(GetParam().html), GetParam().text) << GetParam().what; }

// Text outside any element shows, but text right inside html does not. The table row's line break
// falls to the trimming of the ends, hence "1 2". In table order &amp; goes first: "&amp;lt;"
// becomes "&lt;" and then "<", while "&amp;#32;" stays "&#32;" because decimal references are not
// read on this device.
INSTANTIATE_TEST_SUITE_P(
    Documents, HtmlToTextTest,
    ::testing::Values(
        TextCase{"text right in html shows nothing", "<html>Hi</html>", u""},
        TextCase{"paragraphs end in line breaks", "<p>a</p><p>b</p>", u"a\nb"},
        TextCase{"tag names in any case", "<P>a</P><P>b</P>", u"a\nb"},
        TextCase{"blanks and line ends collapse", "<b>x</b>  \n  <i>y</i>", u"x y"},
        TextCase{"the head is hidden", "<head><title>T</title></head><body>B</body>", u"B"},
        TextCase{"inside a hidden element everything is hidden", "<head><p>x</p></head>", u""},
        TextCase{"a style sheet is hidden", "<style>p {}</style>x", u"x"},
        TextCase{"cells are spaced, rows broken", "<table><tr><td>1</td><td>2</td></tr></table>", u"1 2"},
        TextCase{"a line break element", "a<br>b<BR/>c", u"a\nb\nc"},
        TextCase{"a block ends in a line break", "<div>a</div>b", u"a\nb"},
        TextCase{"an end tag on an empty stack does nothing", "</div>a", u"a"},
        TextCase{"an end tag without its start leaves the stack", "<head>x</b>y</head>z", u"z"},
        TextCase{"comments and declarations give nothing", "<!DOCTYPE html><?xml x?>a<!-- <p>b</p> -->c", u"ac"},
        TextCase{"a quoted attribute value may hold '>'", "<a title='x>y' href=\"a>b\">t</a>", u"t"},
        TextCase{"an unfinished tag at the end is dropped", "a<p class=\"x>b", u"a"},
        TextCase{"a '<' that starts no tag is text", "a < b", u"a < b"}, TextCase{"tabs stay", "a\tb", u"a\tb"},
        TextCase{"white space at both ends goes", " \r\n a \v\f", u"a"},
        TextCase{"bytes that are not UTF-8 show U+FFFD",
                 "a\xFF"
                 "b",
                 u"a\uFFFDb"},
        TextCase{"a no-break space character is no blank", "a\xC2\xA0 b", u"a\u00A0 b"},
        TextCase{"&nbsp; is a plain space", "a&nbsp;b", u"a b"},
        TextCase{"the ASCII replacements", "&minus;&image;&real;", u"-IR"},
        TextCase{"entities are replaced in table order", "&amp;lt; &amp;#32;", u"< &#32;"},
        TextCase{"entities match case", "&AMP;", u"&AMP;"},
        TextCase{"decimal references stay on an English device", "&#65;", u"&#65;"},
        TextCase{"hexadecimal references stay", "&#x41;", u"&#x41;"}));

struct ReferenceCase {
  LANGID language;
  std::string html;
  std::u16string text;
};

class DecimalReferenceTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(DecimalReferenceTest, ReadsAsTheCharacter) {
  // The language is written before Converted builds the converter, so the value is in place
  // whether construction or Convert reads it.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, kUiLanguageValue, GetParam().language), S_OK);
  EXPECT_EQ(Converted(GetParam().html), GetParam().text) << GetParam().html;
}

// Only some language values turn references into characters. A blank after "&#" is passed over,
// and letters after the digits up to ';' are dropped, so "&#67abc;" gives "C"; "&#;" has no digits
// and stays. Zero, a surrogate such as 55296 and anything above U+10FFFF give U+FFFD, and 128512
// becomes a surrogate pair in UTF-16.
INSTANTIATE_TEST_SUITE_P(
    References, DecimalReferenceTest,
    ::testing::Values(ReferenceCase{1041, "&#65;", u"A"}, ReferenceCase{1028, "&#65;", u"A"},
                      ReferenceCase{1033, "&#65;", u"&#65;"}, ReferenceCase{1041, "&#x41;", u"&#x41;"},
                      ReferenceCase{1041, "&# 66;&#67abc;", u"BC"}, ReferenceCase{1041, "&#;", u"&#;"},
                      ReferenceCase{1041, "a&#0;b", u"a\uFFFDb"}, ReferenceCase{1041, "&#55296;", u"\uFFFD"},
                      ReferenceCase{1041, "&#1114112;", u"\uFFFD"}, ReferenceCase{1041, "&#128512;", u"\U0001F600"},
                      ReferenceCase{1041, "&#26085;", u"\u65E5"}));

TEST_F(HtmlToTextTest, AtMostTwoHundredAndFiftyDecimalReferencesAreRead) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, kUiLanguageValue, 1041), S_OK);
  std::string html;
  // With 251 references, the first 250 are read and the 251st stays as text, so the limit stops
  // reading without dropping what follows.
  for (int i = 0; i < 251; ++i) html += "&#65;";
  EXPECT_EQ(Converted(html), std::u16string(250, u'A') + u"&#65;");
}

TEST_F(HtmlToTextTest, WithoutAnOutputNothingIsWritten) {
  const std::string html = "<p>a</p>";
  // With a null output, Convert still returns 1.
  EXPECT_EQ(HtmlToTextConverter(nullptr).Convert(html.data(), static_cast<uint32_t>(html.size())), 1);
}

}  // namespace
