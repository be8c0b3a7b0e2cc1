// What the parser keeps of outside input of any size: nesting deeper than its
// bound is one plain leaf, and a header block past its bound is skipped to
// its blank line. Memory and stack stay bounded; the sanitizer build checks
// the giant inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "services/messaging/mime/mime_header_parser.h"
#include "services/messaging/mime/mime_part_parser.h"
#include "tests/services/messaging/mime/mime_recorder.h"

namespace {

using Velora::database::kMaxMimeHeaderBlock;
using Velora::database::kMaxMimeNesting;
using Velora::database::MimeHeader;
using velora::testing::FeedMime;
using velora::testing::FeedMimeByteByByte;
using velora::testing::MimeRecorder;

// `levels` multiparts, each the only part of the one around it, around a
// text part "deep". No boundary begins with another, so that no delimiter is
// found inside a deeper one.
std::string Boundary(int level) { return "b" + std::to_string(level) + "e"; }

std::string NestedMultiparts(int levels) {
  std::string source;
  for (int level = 0; level < levels; ++level) {
    source += "Content-Type: multipart/mixed; boundary=" + Boundary(level) + "\n\n--" + Boundary(level) + "\n";
  }
  source += "Content-Type: text/plain\n\ndeep";
  // Closed innermost first, appended rather than put in front of the closings
  // so far, which would copy them all again at every level.
  for (int level = levels - 1; level >= 0; --level) source += "\n--" + Boundary(level) + "--";
  return source;
}

TEST(MimeBoundsTest, NestingWithinTheBoundIsSplitToTheInnermostPart) {
  MimeRecorder recorder;
  MimeHeader top;
  FeedMime(recorder, top, NestedMultiparts(kMaxMimeNesting));
  EXPECT_EQ(recorder.headerDepths.back(), kMaxMimeNesting);
  EXPECT_NE(recorder.calls.find("P(text|plain) D:deep\\n E"), std::string::npos) << recorder.calls;
}

TEST(MimeBoundsTest, AMultipartDeeperThanTheBoundIsOnePlainLeaf) {
  MimeRecorder recorder;
  MimeHeader top;
  FeedMime(recorder, top, NestedMultiparts(kMaxMimeNesting + 5));
  EXPECT_EQ(recorder.headerDepths.back(), kMaxMimeNesting);
  EXPECT_EQ(recorder.calls.find("P(text|plain)"), std::string::npos);
  // The leaf's bytes arrive unsplit: the next level's delimiter and the text
  // part's header among them.
  const size_t leaf = recorder.calls.find("P(multipart|mixed) D:--b32e\\nContent-Type: multipart/mixed; boundary=b33e");
  EXPECT_NE(leaf, std::string::npos) << recorder.calls.substr(recorder.calls.size() - 400);
  EXPECT_NE(recorder.calls.find("Content-Type: text/plain\\n\\ndeep", leaf), std::string::npos);
}

TEST(MimeBoundsTest, AHundredThousandLevelsEndInOneLeafAtTheBound) {
  MimeRecorder recorder;
  MimeHeader top;
  FeedMime(recorder, top, NestedMultiparts(100000));
  EXPECT_EQ(*std::ranges::max_element(recorder.headerDepths), kMaxMimeNesting);
  EXPECT_EQ(recorder.headerDepths.size(), static_cast<size_t>(kMaxMimeNesting) + 1);
}

TEST(MimeBoundsTest, AHeaderBlockPastItsBoundIsSkippedToItsBlankLine) {
  const std::string longLine = "X-Long: " + std::string(kMaxMimeHeaderBlock, 'a') + "\r\n";
  const std::string source = "Content-Type: text/html\r\n" + longLine + "Subject: after\r\n\r\nbody";
  MimeRecorder recorder;
  MimeHeader top;
  const size_t refused = FeedMimeByteByByte(recorder, top, source);
  ASSERT_EQ(recorder.headers.size(), 1u);
  const MimeHeader& header = recorder.headers[0];
  EXPECT_EQ(header.subtype, "html");
  EXPECT_EQ(header.headers.count("x-long"), 0u);
  EXPECT_EQ(header.headers.count("subject"), 0u);
  // Everything from the bound to the blank line's last byte.
  const size_t blankLineEnd = source.find("\r\n\r\n") + 3;
  EXPECT_EQ(refused, blankLineEnd - kMaxMimeHeaderBlock);
  EXPECT_EQ(recorder.calls, "H(text|html) P(text|html) D:body E");
}

TEST(MimeBoundsTest, ATenMegabyteHeaderLineKeepsNoMoreThanTheBound) {
  const std::string source = "Subject: " + std::string(10 * 1024 * 1024, 's') + "\r\n\r\nbody";
  MimeRecorder recorder;
  MimeHeader top;
  FeedMime(recorder, top, source);
  ASSERT_EQ(recorder.headers.size(), 1u);
  EXPECT_TRUE(recorder.headers[0].headers.empty());
  EXPECT_EQ(recorder.calls, "H(|) P(|) D:body E");
}

TEST(MimeBoundsTest, ALongEscapeOfBlanksIsPassedOnAsWritten) {
  const std::string blanks(5000, ' ');
  MimeRecorder recorder;
  MimeHeader top;
  FeedMime(recorder, top, "Content-Transfer-Encoding: quoted-printable\n\na=" + blanks + "\r\nb");
  // Nothing of the escape is lost.
  EXPECT_EQ(recorder.calls, "H(|) P(|) D:a=" + blanks + "\\r\\nb E");
}

}  // namespace
