// The MIME parser, fed whole sources as the message-body reader feeds it: the
// handler calls each source gives, and the header fields it stores.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "services/messaging/mime/mime_header.h"
#include "tests/services/messaging/mime/mime_recorder.h"

namespace {

using Velora::database::MimeHeader;
using velora::testing::FeedMime;
using velora::testing::FeedMimeByteByByte;
using velora::testing::MimeRecorder;

// One table row: a source fed to a top-level part parser, and the exact string MimeRecorder must
// build from the handler calls it gets, such as "H(|) P(|) D:body E" for a header with no
// Content-Type and the body "body".
struct CallsCase {
  const char* what;
  std::string source;
  std::string calls;
};

// Holds no state: every row of CallsCase runs once through GivesTheHandlerCalls.
class MimeCallsTest : public ::testing::TestWithParam<CallsCase> {};

// Fed in one run or a byte at a time, the handler hears the same.
TEST_P(MimeCallsTest, GivesTheHandlerCalls) {
  // Two recorders and two top headers, so that the two runs share nothing and a call left over
  // from one cannot show up in the other.
  MimeRecorder whole, byteByByte;
  MimeHeader wholeTop, byteTop;
  // FeedMime gives all bytes in one OnBytes call, and FeedMimeByteByByte gives one OnChar per
  // byte. Both must match the same string, so a delimiter, escape or header split across calls
  // must give the same result. This works because the recorder joins every OnPartData run into one
  // "D:" entry.
  FeedMime(whole, wholeTop, GetParam().source);
  FeedMimeByteByByte(byteByByte, byteTop, GetParam().source);
  EXPECT_EQ(whole.calls, GetParam().calls);
  EXPECT_EQ(byteByByte.calls, GetParam().calls);
}

// With boundary x the delimiter is "--x". The blank line ends the top header, so each row writes
// the body straight after it.
const std::string kMixed = "Content-Type: multipart/mixed; boundary=x\n\n";
// There is no Content-Type, so the part is a leaf with empty type and subtype, and its calls read
// "H(|) P(|)".
const std::string kBase64 = "Content-Transfer-Encoding: base64\n\n";
const std::string kQuoted = "Content-Transfer-Encoding: quoted-printable\n\n";

// The rows with no calls show that a header with no body byte gives no H either. The part data
// keeps the line end before a delimiter ("D:one\r\n"). Base64 decodes in whole groups of four:
// "TWFu" gives "Man", and the two bytes "TQ" that are left over are dropped. Quoted-printable
// decodes only upper-case hex. In "a==41" the first "=" passes as written, and "=41" becomes "A".
INSTANTIATE_TEST_SUITE_P(
    Sources, MimeCallsTest,
    ::testing::Values(
        CallsCase{"no content type: one plain part", "Subject: hi\r\n\r\nbody", "H(|) P(|) D:body E"},
        CallsCase{"a body that never starts reaches no call", "Subject: hi\r\n\r\n", ""},
        CallsCase{"a header block cut off reaches no call", "Subject: hi", ""},
        CallsCase{"a text part", "Content-Type: text/plain\r\n\r\nhi", "H(text|plain) P(text|plain) D:hi E"},
        CallsCase{"the type is compared exactly",
                  "Content-Type: Multipart/Mixed; boundary=x\r\n\r\n--x\r\n\r\na\r\n--x--",
                  "H(Multipart|Mixed) P(Multipart|Mixed) D:--x\\r\\n\\r\\na\\r\\n--x-- E"},
        CallsCase{"parts end with the line end before the delimiter; the epilogue is ignored",
                  "Content-Type: multipart/mixed; boundary=x\r\n\r\npreamble\r\n--x\r\nContent-Type: text/plain\r\n\r\n"
                  "one\r\n--x\r\nContent-Type: text/html\r\n\r\n<b>two</b>\r\n--x--\r\nepilogue\r\n--x\r\n"
                  "Content-Type: text/plain\r\n\r\nthree\r\n",
                  "H(multipart|mixed) H(text|plain) P(text|plain) D:one\\r\\n E H(text|html) P(text|html) "
                  "D:<b>two</b>\\r\\n E"},
        CallsCase{"a delimiter is found inside a line",
                  kMixed + "--x\nA: 1\n\nab--x\nA: 2\n\ncd",
                  "H(multipart|mixed) H(|) P(|) D:ab E H(|) P(|) D:cd E"},
        CallsCase{"one dash more hides the delimiter",
                  kMixed + "--x\nA: 1\n\nab---x\nA: 2\n\ncd",
                  "H(multipart|mixed) H(|) P(|) D:ab---x\\nA: 2\\n\\ncd E"},
        CallsCase{"white space after a delimiter, and everything after the closing one, is dropped",
                  kMixed + "--x \t\nA: 1\n\nab\n--x--\n--x\nA: 2\n\ncd",
                  "H(multipart|mixed) H(|) P(|) D:ab\\n E"},
        CallsCase{"input ending inside a possible delimiter keeps its bytes",
                  "Content-Type: multipart/mixed; boundary=xyz\n\n--xyz\nA: 1\n\nab--xy",
                  "H(multipart|mixed) H(|) P(|) D:ab--xy E"},
        CallsCase{"without a boundary the delimiter is two dashes",
                  "Content-Type: multipart/mixed\n\n--\nA: 1\n\nab--\nA: 2\n\ncd",
                  "H(multipart|mixed) H(|) P(|) D:ab E H(|) P(|) D:cd E"},
        CallsCase{"a quoted boundary",
                  "Content-Type: multipart/mixed; boundary=\"a=b\"\n\n--a=b\nA: 1\n\nab\n--a=b--",
                  "H(multipart|mixed) H(|) P(|) D:ab\\n E"},
        CallsCase{"an empty part reaches no call",
                  kMixed + "--x\nA: 1\n\n--x\nA: 2\n\ncd",
                  "H(multipart|mixed) H(|) P(|) D:cd E"},
        CallsCase{"nested multiparts",
                  "Content-Type: multipart/mixed; boundary=out\n\n--out\n"
                  "Content-Type: multipart/alternative; boundary=in\n\n--in\nContent-Type: text/plain\n\nx\n--in--\n"
                  "--out\nContent-Type: text/html\n\ny\n--out--",
                  "H(multipart|mixed) H(multipart|alternative) H(text|plain) P(text|plain) D:x\\n E "
                  "H(text|html) P(text|html) D:y\\n E"},
        CallsCase{"a part that starts with an empty line", "\r\nbody\r\nX: y\r\n\r\ntext", "H(|) P(|) D:text E"},
        CallsCase{"base64: three bytes a group", kBase64 + "TWFu", "H(|) P(|) D:Man E"},
        CallsCase{"base64: one pad, two bytes", kBase64 + "TWE=", "H(|) P(|) D:Ma E"},
        CallsCase{"base64: two pads, one byte", kBase64 + "TQ==", "H(|) P(|) D:M E"},
        CallsCase{"base64: line breaks and foreign bytes are skipped", kBase64 + "TW\r\n!F u", "H(|) P(|) D:Man E"},
        CallsCase{"base64: an unfinished group is dropped", kBase64 + "TWFuTQ", "H(|) P(|) D:Man E"},
        CallsCase{"base64 is compared exactly", "Content-Transfer-Encoding: Base64\n\nTWFu", "H(|) P(|) D:TWFu E"},
        CallsCase{"quoted-printable: an escape", kQuoted + "a=3Db", "H(|) P(|) D:a=b E"},
        CallsCase{"quoted-printable: lower-case hex passes as written", kQuoted + "a=3db", "H(|) P(|) D:a=3db E"},
        CallsCase{"quoted-printable: a soft line break", kQuoted + "a=\r\nb", "H(|) P(|) D:ab E"},
        CallsCase{"quoted-printable: white space before a soft line break", kQuoted + "a=  \r\nb", "H(|) P(|) D:ab E"},
        CallsCase{"quoted-printable: a bad escape passes once", kQuoted + "a=4Gb", "H(|) P(|) D:a=4Gb E"},
        CallsCase{"quoted-printable: a line feed alone is no soft break", kQuoted + "a=\nb", "H(|) P(|) D:a=\\nb E"},
        CallsCase{"quoted-printable: an escape cut by the next", kQuoted + "a==41", "H(|) P(|) D:a=A E"},
        CallsCase{"quoted-printable: an unfinished escape is dropped", kQuoted + "ab=4", "H(|) P(|) D:ab E"}));

// One stored field to check. name is the lower-cased key in header.headers and also the field's
// own name. value is the text before the first semicolon, params are the parameters after it, and
// type and subtype come from Content-Type. They stay empty when the source has no Content-Type.
struct HeaderCase {
  const char* what;
  std::string source;
  std::string name;
  std::string value;
  std::map<std::string, std::string> params;
  std::string type;
  std::string subtype;
};

// Holds no state: each HeaderCase runs once through StoresTheField.
class MimeHeaderFieldTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(MimeHeaderFieldTest, StoresTheField) {
  const HeaderCase& c = GetParam();
  MimeRecorder recorder;
  MimeHeader top;
  // Every source here is a single leaf part, so the recorder must keep exactly one header block.
  // The ASSERT below checks this before the block is indexed.
  FeedMime(recorder, top, c.source);
  ASSERT_EQ(recorder.headers.size(), 1u);
  const MimeHeader& header = recorder.headers[0];
  // The lookup uses the name exactly as stored. In the row "a line without a colon starts the next
  // name", the key is "junk\r\nto", because the text up to the first colon, line end included, is
  // read as one name.
  const auto field = header.headers.find(c.name);
  ASSERT_NE(field, header.headers.end()) << c.what;
  // The field stores the same lower-cased name as its map key.
  EXPECT_EQ(field->second.name, c.name);
  EXPECT_EQ(field->second.value, c.value) << c.what;
  EXPECT_EQ(field->second.params, c.params) << c.what;
  // Type and subtype are checked in every row. For a field other than Content-Type they must stay
  // empty.
  EXPECT_EQ(header.type, c.type) << c.what;
  EXPECT_EQ(header.subtype, c.subtype) << c.what;
}

// Some rows show limits of the parser. A lone carriage return ends the value at "a", so the "b"
// after it is lost. Quotes do not hide a semicolon: boundary="a;b" gives boundary "a" and a
// parameter named b" with no value. The content type loses blanks around it, but a blank before
// the semicolon stays in both value and subtype ("plain "). With no slash, type and subtype are
// both the whole value.
INSTANTIATE_TEST_SUITE_P(
    Headers, MimeHeaderFieldTest,
    ::testing::Values(
        HeaderCase{"a folded line joins", "Subject: a\r\n b\r\n\r\nx", "subject", "ab", {}, "", ""},
        HeaderCase{"a folded line keeps its second blank", "Subject: a\r\n  b\r\n\r\nx", "subject", "a b", {}, "", ""},
        HeaderCase{"blanks inside a name are dropped", "Content Type: x\r\n\r\nx", "contenttype", "x", {}, "", ""},
        HeaderCase{"a colon at a line start is refused", ":Subject: s\r\n\r\nx", "subject", "s", {}, "", ""},
        HeaderCase{"a carriage return without a line feed waits for one",
                   "Subject: a\rb\r\n\r\nx",
                   "subject",
                   "a",
                   {},
                   "",
                   ""},
        HeaderCase{"an empty value", "Subject:\r\n\r\nx", "subject", "", {}, "", ""},
        HeaderCase{
            "a line without a colon starts the next name", "Junk\r\nTo: me\r\n\r\nx", "junk\r\nto", "me", {}, "", ""},
        HeaderCase{"leading blanks of a value go, trailing ones stay", "To:   me  \r\n\r\nx", "to", "me  ", {}, "", ""},
        HeaderCase{"a repeated header replaces the first", "To: a\r\nTo: b\r\n\r\nx", "to", "b", {}, "", ""},
        HeaderCase{"only ASCII letters are lower-cased", "\xC4X: y\r\n\r\nx", "\xC4x", "y", {}, "", ""},
        HeaderCase{"a space before the semicolon stays in the value",
                   "Content-Type: text/plain ; charset=utf-8\r\n\r\nx",
                   "content-type",
                   "text/plain ",
                   {{"charset", "utf-8"}},
                   "text",
                   "plain "},
        HeaderCase{"quotes around a parameter value go",
                   "Content-Type: text/html; charset=\"iso-8859-1\"\r\n\r\nx",
                   "content-type",
                   "text/html",
                   {{"charset", "iso-8859-1"}},
                   "text",
                   "html"},
        HeaderCase{"parameter names keep their case",
                   "Content-Type: text/html; Charset=koi8-r\r\n\r\nx",
                   "content-type",
                   "text/html",
                   {{"Charset", "koi8-r"}},
                   "text",
                   "html"},
        HeaderCase{"quotes do not protect a semicolon",
                   "Content-Type: multipart/mixed; boundary=\"a;b\"\r\n\r\nx",
                   "content-type",
                   "multipart/mixed",
                   {{"boundary", "a"}, {"b\"", ""}},
                   "multipart",
                   "mixed"},
        HeaderCase{"a repeated parameter replaces the first",
                   "Content-Type: text/plain; charset=a; charset=b\r\n\r\nx",
                   "content-type",
                   "text/plain",
                   {{"charset", "b"}},
                   "text",
                   "plain"},
        HeaderCase{"a parameter without a value",
                   "Content-Type: text/plain; flowed\r\n\r\nx",
                   "content-type",
                   "text/plain",
                   {{"flowed", ""}},
                   "text",
                   "plain"},
        HeaderCase{"without a slash type and subtype are the whole value",
                   "Content-Type: text\r\n\r\nx",
                   "content-type",
                   "text",
                   {},
                   "text",
                   "text"},
        HeaderCase{"spaces around the content type go",
                   "Content-Type:   text/plain   \r\n\r\nx",
                   "content-type",
                   "text/plain",
                   {},
                   "text",
                   "plain"}));

}  // namespace
