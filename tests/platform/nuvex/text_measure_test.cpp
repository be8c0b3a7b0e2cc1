// Text measured as the engine lays it out: wrapped within a width, or on one
// line for each line break.
#include "platform/nuvex/text_measure.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nuvex::MeasureText;
using nuvex::MeasureWrappedText;
using nuvex::TextFont;

// A text, the width it is measured at and the lines it takes there.
struct LineCase {
  // Printed with a failing expectation to name the case.
  const char* what;
  std::u16string text;
  // The width the text is wrapped within; for MeasureText cases, the expected width.
  int32_t width;
  // The expected height is this count times the height of one line.
  int32_t lines;
};

// Only the name, size and bold are set; every other font field keeps its default.
TextFont Font(int32_t size, bool bold = false) {
  TextFont font;
  font.name = u"Tahoma";
  font.size = size;
  font.bold = bold;
  return font;
}

TEST(TextMeasureTest, AnEmptyTextOrAFontOfNoSizeTakesNoRoom) {
  EXPECT_EQ(MeasureWrappedText(Font(16), u"", 100), (nuvex::TextExtent{0, 0}));
  EXPECT_EQ(MeasureWrappedText(Font(0), u"words", 100), (nuvex::TextExtent{0, 0}));
}

TEST(TextMeasureTest, TextWrapsBetweenWordsWithinTheWidth) {
  // The height of a single character is one line, so every expected height below is a multiple of
  // it.
  const int32_t line = MeasureWrappedText(Font(16), u"x", 100).height;
  ASSERT_GT(line, 0);
  const std::u16string longText = u"the quick brown fox jumps over the lazy dog and runs far away";
  // At 10000 the whole sentence fits on one line; at 120 it must break between words.
  const auto oneLine = MeasureWrappedText(Font(16), longText, 10000);
  const auto wrapped = MeasureWrappedText(Font(16), longText, 120);
  EXPECT_EQ(oneLine.height, line);
  EXPECT_GT(oneLine.width, 120);
  EXPECT_LE(wrapped.width, 120);
  // The wrapped text takes at least three lines and a whole number of them.
  EXPECT_GE(wrapped.height, 3 * line);
  EXPECT_EQ(wrapped.height % line, 0);
}

TEST(TextMeasureTest, LinesFollowTheTextsOwnBreaksAndAWordWiderThanTheWidthStandsAlone) {
  const int32_t line = MeasureWrappedText(Font(16), u"x", 100).height;
  const LineCase cases[] = {
      {"a line break", u"one\ntwo", 1000, 2},
      {"a word wider than the width", u"incomprehensibilities", 10, 1},
      {"two words, each too wide", u"incomprehensibilities incomprehensibilities", 10, 2},
      {"trailing spaces stay on their line", u"word    ", 40, 1},
      {"a character beyond the basic plane", u"a \U0001F600 b", 1000, 1},
  };
  // For example, "one\ntwo" at width 1000 must be exactly 2 line heights, and a word wider than 10
  // still takes a single line.
  for (const auto& c : cases) EXPECT_EQ(MeasureWrappedText(Font(16), c.text, c.width).height, c.lines * line) << c.what;
  // A word that cannot be broken is reported at its full width, even beyond the wrap width.
  EXPECT_GT(MeasureWrappedText(Font(16), u"incomprehensibilities", 10).width, 10);
}

TEST(TextMeasureTest, TheFontsSizeAndWeightChangeTheWidth) {
  const auto regular = MeasureWrappedText(Font(16), u"Measure me", 1000);
  EXPECT_GT(MeasureWrappedText(Font(32), u"Measure me", 1000).width, regular.width);
  EXPECT_GT(MeasureWrappedText(Font(16, true), u"Measure me", 1000).width, regular.width);
}

TEST(TextMeasureTest, UnwrappedTextIsAsWideAsItsWidestLine) {
  const int32_t line = MeasureText(Font(16), u"x").height;
  ASSERT_GT(line, 0);
  const std::u16string longText = u"the quick brown fox jumps over the lazy dog and runs far away";
  const int32_t longWidth = MeasureText(Font(16), longText).width;
  // MeasureText never wraps, so it matches the wrapped measure at a width wide enough for one
  // line.
  EXPECT_EQ(longWidth, MeasureWrappedText(Font(16), longText, 10000).width) << "no wrap however long";
  const int32_t word = MeasureText(Font(16), u"word").width;
  // The width is that of the widest line. A trailing break adds an empty line of height. The
  // "\r\n" case expects the width of "word " with a trailing space, so the carriage return takes
  // room like a space.
  const LineCase cases[] = {
      {"the widest of two lines", u"the quick brown fox jumps over the lazy dog and runs far away\nword", longWidth, 2},
      {"the widest line last", u"word\n" + longText, longWidth, 2},
      {"an empty line", u"word\n", word, 2},
      {"a carriage return before the break", u"word\r\nword", MeasureText(Font(16), u"word ").width, 2},
      {"the empty text", u"", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MeasureText(Font(16), c.text), (nuvex::TextExtent{c.width, c.lines * line})) << c.what;
  }
  EXPECT_GT(MeasureText(Font(16), u"word  ").width, word) << "spaces at the end take room";
  // A font of size 0 gives an empty extent even for non-empty text.
  EXPECT_EQ(MeasureText(Font(0), u"word"), (nuvex::TextExtent{0, 0}));
  EXPECT_GT(MeasureText(Font(16, true), u"word").width, word);
}

}  // namespace
