// `velora-device body` in its own process, on files of each kind of body.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/device_fixture.h"
#include "tests/support/process.h"

namespace {

using velora::testing::ProgramPath;
using velora::testing::RunProgram;

// The words follow "body", and exitCode and out are what the tool's process must give for them.
struct BodyCommandCase {
  const char* what;
  std::vector<std::string> words;  // "FILE" stands for the file
  std::string content;
  int exitCode;
  std::string out;
};

class BodyCommandTest : public velora::testing::DeviceTest, public ::testing::WithParamInterface<BodyCommandCase> {};

TEST_P(BodyCommandTest, PrintsWhatTheBodyReadsAs) {
  const BodyCommandCase& c = GetParam();
  // The file lives inside the temporary device root, so it goes away with it.
  const std::string file = (device_.path() / "body").string();
  // Binary mode writes the content byte for byte, keeping the message's CRLF line ends.
  std::ofstream(file, std::ios::binary) << c.content;
  std::vector<std::string> words{ProgramPath("velora-device"), "--device", device_.path().string(), "body"};
  for (const auto& word : c.words) words.push_back(word == "FILE" ? file : word);
  const auto result = RunProgram(words);
  EXPECT_EQ(result.exitCode, c.exitCode) << c.what << ": " << result.err;
  EXPECT_EQ(result.out, c.out) << c.what;
  // Exit 2 is a usage error, and those cases must also print the usage text on stderr.
  if (c.exitCode == 2) {
    EXPECT_NE(result.err.find("usage:"), std::string::npos) << c.what;
  }
}

// A two-part boundary message with one text/plain part in koi8-r, whose To header holds raw UTF-8.
// The mime case expects the part's text converted rather than copied byte for byte, and --receiver
// prints the To header's value as it stands.
const std::string kMessage =
    "To: J\xC3\xBCrgen <j@example.org>\r\nContent-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\n"
    "Content-Type: text/plain; charset=koi8-r\r\n\r\n\xF0\xD2\xC9\xD7\xC5\xD4\r\n--b--\r\n";

// HTML gives one line per paragraph with entities decoded, while plain text is printed unchanged,
// markup included, with a newline added. A missing file exits 1, and a wrong kind, --receiver
// outside mime or no file exits 2.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BodyCommandTest,
    ::testing::Values(
        BodyCommandCase{
            "a MIME source", {"mime", "FILE"}, kMessage, 0, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n"},
        BodyCommandCase{"its receiver", {"mime", "FILE", "--receiver"}, kMessage, 0, "J\xC3\xBCrgen <j@example.org>\n"},
        BodyCommandCase{"an HTML text", {"html", "FILE"}, "<p>a</p><p>b &amp; c</p>", 0, "a\nb & c\n"},
        BodyCommandCase{"a plain text", {"plain", "FILE"}, "caf\xC3\xA9 <b>", 0, "caf\xC3\xA9 <b>\n"},
        BodyCommandCase{"a missing file", {"plain", "no-such-file"}, "", 1, ""},
        BodyCommandCase{"an unknown kind", {"rtf", "FILE"}, "x", 2, ""},
        BodyCommandCase{"a receiver is for MIME only", {"html", "FILE", "--receiver"}, "x", 2, ""},
        BodyCommandCase{"no file", {"mime"}, "x", 2, ""}));

}  // namespace
