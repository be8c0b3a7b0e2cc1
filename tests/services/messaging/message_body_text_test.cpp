// The text each kind of stored body reads as, with the charsets it declares.
#include "services/messaging/message_body_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/system_language.h"
#include "platform/charset/code_page_names.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::database::HtmlBodyText;
using Velora::database::MimeBodyText;
using Velora::database::PlainBodyText;

// Narrows the byte count to the uint32_t length the body readers take.
uint32_t Length(const std::string& bytes) { return static_cast<uint32_t>(bytes.size()); }

struct BodyCase {
  const char* what;
  std::string bytes;
  std::u16string text;
};

// Each case runs against the device environment DeviceTest provides; the readers consult it to
// resolve charsets.
class HtmlBodyTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(HtmlBodyTest, ReadsInTheDeclaredCharset) {
  EXPECT_EQ(HtmlBodyText(GetParam().bytes.c_str(), Length(GetParam().bytes)).view(), GetParam().text)
      << GetParam().what;
}

// Each case appends a charset, the closing quote and bracket, then the body bytes to this meta tag
// prefix.
const std::string kMeta = "<meta http-equiv=\"Content-Type\" content=\"text/html; ";

// A recognised charset is used, some through a related code page. A charset attribute that
// directly follows its quote is not read, so the bytes go through as UTF-8 and a byte that is not
// valid shows U+FFFD. An unknown charset and gb18030 both fall back to UTF-8. Without a content
// type the raw bytes are read as UTF-8, and the expected text shows the tags are stripped.
INSTANTIATE_TEST_SUITE_P(
    Charsets, HtmlBodyTest,
    ::testing::Values(
        BodyCase{"UTF-8", kMeta + "charset=utf-8\">h\xC3\xA9", u"h\u00E9"},
        BodyCase{"a Cyrillic code page", kMeta + "charset=windows-1251\">\xCF\xF0\xE8", u"\u041F\u0440\u0438"},
        BodyCase{"KOI8-R through its family code page", kMeta + "charset=koi8-r\">\xF0\xD2\xC9", u"\u041F\u0440\u0438"},
        BodyCase{
            "ISO-2022-JP through its family code page", kMeta + "charset=iso-2022-jp\">\x1B$B$\"\x1B(B", u"\u3042"},
        BodyCase{"a charset that starts with its quote: the raw bytes",
                 "<meta http-equiv=\"Content-Type\" charset=\"koi8-r\">a\xF0"
                 "b",
                 u"a\uFFFD"
                 "b"},
        BodyCase{"an unknown charset: UTF-8", kMeta + "charset=x-unknown\">caf\xC3\xA9", u"caf\u00E9"},
        BodyCase{"gb18030 is read as UTF-8", kMeta + "charset=gb18030\">\xE6\x97\xA5", u"\u65E5"},
        BodyCase{"no content type: the raw bytes", "<p>caf\xC3\xA9</p>", u"caf\u00E9"}));

TEST_F(HtmlBodyTest, TheCodePageIsTraced) {
  // Passing true starts collecting debug output, and Text() returns what the reader traced while
  // the capture was alive.
  ce::DebugOutputCapture capture(true);
  const std::string html = kMeta + "charset=koi8-r\">x";
  HtmlBodyText(html.c_str(), Length(html));
  EXPECT_NE(capture.Text().find(u">>[MailMessage.cpp]Velora::string MailMessage::GetBody() - CodePage : 1251\r\n"),
            std::u16string::npos);
}

class MimeBodyTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(MimeBodyTest, ShowsTheFirstTextPart) {
  // The third argument receives the top-level To header when given; nullptr means the caller does
  // not ask for it.
  EXPECT_EQ(MimeBodyText(GetParam().bytes.c_str(), Length(GetParam().bytes), nullptr).view(), GetParam().text)
      << GetParam().what;
}

// A multipart header with boundary x and its first delimiter; cases append parts and the closing
// "--x--".
const std::string kMixed = "Content-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\n";

// The first text part wins, whether HTML or plain. A plain part still goes through the HTML
// converter, so tags are stripped and "  \r\n " collapses to one space. Unlike HtmlBodyText, an
// unknown or missing charset falls back to the ANSI code page, not UTF-8. A transfer encoding is
// undone before decoding, invalid UTF-8 shows U+FFFD, and a message with no text part reads as
// empty.
INSTANTIATE_TEST_SUITE_P(
    Messages, MimeBodyTest,
    ::testing::Values(
        BodyCase{"the HTML part comes first and wins",
                 kMixed + "Content-Type: text/html\r\n\r\n<p>first</p>\r\n--x\r\nContent-Type: text/plain\r\n\r\n"
                          "second\r\n--x--\r\n",
                 u"first"},
        BodyCase{"a plain part goes through the HTML converter too",
                 "Content-Type: text/plain\r\n\r\n<b>x</b>  \r\n y",
                 u"x y"},
        BodyCase{
            "a KOI8-R part", "Content-Type: text/plain; charset=\"KOI8-R\"\r\n\r\n\xF0\xD2\xC9", u"\u041F\u0440\u0438"},
        BodyCase{"a base64 UTF-8 part",
                 "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\nY2Fmw6k=",
                 u"caf\u00E9"},
        BodyCase{"an unknown charset: the ANSI code page",
                 "Content-Type: text/plain; charset=x-unknown\r\n\r\ncaf\xE9",
                 u"caf\u00E9"},
        BodyCase{"no charset: the ANSI code page", "Content-Type: text/plain\r\n\r\ncaf\xE9", u"caf\u00E9"},
        BodyCase{"UTF-8 that is not valid shows U+FFFD",
                 "Content-Type: text/plain; charset=utf-8\r\n\r\na\xFF"
                 "b",
                 u"a\uFFFD"
                 "b"},
        BodyCase{"no text part", kMixed + "Content-Type: image/png\r\n\r\nPNG\r\n--x--\r\n", u""}));

TEST_F(MimeBodyTest, TheReceiverIsTheTopLevelToHeader) {
  const std::string source =
      "To: J\xC3\xBCrgen <j@example.org>\r\nContent-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\n"
      "To: inner\r\nContent-Type: text/plain\r\n\r\nbody\r\n--x--\r\n";
  Velora::string receiver;
  // The inner part's own To line is ignored; only the top-level header fills the receiver, decoded
  // as UTF-8.
  EXPECT_EQ(MimeBodyText(source.c_str(), Length(source), &receiver).view(), u"body");
  EXPECT_EQ(receiver.view(), u"J\u00FCrgen <j@example.org>");
}

TEST_F(MimeBodyTest, AReceiverThatIsNotUtf8ShowsU_FFFD) {
  const std::string source =
      "To: a\xFF"
      "b\r\n\r\nbody";
  Velora::string receiver;
  // The source has no Content-Type at all, and the receiver is still taken from its To header.
  MimeBodyText(source.c_str(), Length(source), &receiver);
  EXPECT_EQ(receiver.view(),
            u"a\uFFFD"
            "b");
}

struct PlainCase {
  const char* what;
  LANGID language;
  UINT ansiCodePage;
  std::string bytes;
  std::u16string text;
};

class PlainBodyTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<PlainCase> {};

TEST_P(PlainBodyTest, ReadsTheText) {
  const PlainCase& c = GetParam();
  // The UI language and ANSI code page are written before reading, so PlainBodyText picks them up
  // when it runs.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, kUiLanguageValue, c.language), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSystemLanguageKey, charset::kAnsiCodePageValue, c.ansiCodePage),
            S_OK);
  EXPECT_EQ(PlainBodyText(c.bytes.c_str(), Length(c.bytes)).view(), c.text) << c.what;
}

// UTF-8 is tried first on every device. On the English device, bytes that are not UTF-8 show
// U+FFFD rather than falling back. On the Japanese device they are decoded through the ANSI code
// page, whichever page the registry names. Reading stops at the first zero byte, and empty input
// gives empty text.
INSTANTIATE_TEST_SUITE_P(
    Languages, PlainBodyTest,
    ::testing::Values(PlainCase{"UTF-8", 1033, 1252, "h\xC3\xA9", u"h\u00E9"},
                      PlainCase{"not UTF-8 on an English device", 1033, 1252, "a\xE9", u"a\uFFFD"},
                      PlainCase{"the text ends at its first zero byte", 1033, 1252, std::string("ab\0cd", 5), u"ab"},
                      PlainCase{"no text", 1033, 1252, "", u""},
                      PlainCase{"UTF-8 on a Japanese device", 1041, 932, "\xE3\x81\x82", u"\u3042"},
                      PlainCase{"the ANSI code page on a Japanese device", 1041, 932, "\x82\xA0", u"\u3042"},
                      PlainCase{"Latin text on a Japanese device", 1041, 1252, "caf\xE9", u"caf\u00E9"}));

}  // namespace
