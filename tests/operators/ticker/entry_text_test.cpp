// The ticker records' texts and the shaping of what they hold.
#include "operators/ticker/entry_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zeq::Services::RSSReader;

// The text's characters as bytes, with no terminator added.
std::vector<uint8_t> Bytes(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// RemoveMarkup deletes each span from a "<" to the first ">" after it, and an unclosed "<" takes
// everything after it.
TEST(EntryTextTest, MarkupIsRemovedTagByTag) {
  const struct {
    std::u16string text;
    std::u16string shown;
  } cases[] = {
      {u"a<b>c", u"ac"},             // a tag in the middle goes alone
      {u"a<b>c<i>d</i>e", u"acde"},  // every tag
      {u"ab<cd", u"ab"},             // an unclosed "<" takes the rest with it
      {u"ab<", u"ab"},               // a "<" as the last character
      {u"a>b", u"a>b"},              // a ">" with no "<" before it stays
      {u"a>b<c>d", u"a>bd"},
      {u"a<b<c>d", u"ad"},  // from the first "<" to the first ">" after it
      {u"", u""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(RemoveMarkup(text), shown) << std::string(text.begin(), text.end());
}

// EffectiveSpeed turns 0 or less into 100 and keeps other answers; ScrollSeconds rounds 100
// divided by the speed up to a whole second, so 30 gives 4, 99 gives 2 and 250 gives 1.
TEST(EntryTextTest, SpeedsGiveWholeScrollSeconds) {
  const struct {
    int32_t answered;
    int32_t speed;
    int32_t seconds;
  } cases[] = {{100, 100, 1}, {30, 30, 4}, {250, 250, 1}, {0, 100, 1}, {-30, 100, 1}, {1, 1, 100}, {99, 99, 2}};
  for (const auto& [answered, speed, seconds] : cases) {
    EXPECT_EQ(EffectiveSpeed(answered), speed) << answered;
    EXPECT_EQ(ScrollSeconds(EffectiveSpeed(answered)), seconds) << answered;
  }
}

// Decoding stops at the first zero byte or at the area's end, and a byte that starts no valid
// character becomes one U+FFFD; the cut three-byte character gives two, one for each byte.
TEST(EntryTextTest, Utf8AreasEndAtTheirZeroOrTheirSizeAndNeverFail) {
  const struct {
    const char* what;
    std::vector<uint8_t> area;
    std::u16string text;
  } cases[] = {
      {"up to the zero", Bytes(std::string("ab\0cd", 5)), u"ab"},
      {"no zero: the whole area", Bytes("abcd"), u"abcd"},
      {"two-byte character", Bytes("\xC3\xA9"), u"\u00E9"},
      {"a stray continuation byte", Bytes("a\x80z"), u"a\uFFFDz"},
      {"a character cut by the area's end", Bytes("a\xE2\x82"), u"a\uFFFD\uFFFD"},
      {"an overlong form", Bytes("\xC0\xAF"), u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Area(c.area), c.text) << c.what;
}

// Units are read low byte first, and reading stops at a zero unit or at the last whole unit.
TEST(EntryTextTest, Utf16AreasEndAtTheirZeroOrTheirSize) {
  const struct {
    const char* what;
    std::vector<uint8_t> area;
    std::u16string text;
  } cases[] = {
      {"up to the zero unit", {'a', 0, 0, 0, 'b', 0}, u"a"},
      {"no zero: the whole area", {'a', 0, 0xE9, 0}, u"a\u00E9"},
      {"an odd last byte is no unit", {'a', 0, 'b'}, u"a"},
      {"a high byte", {0x3B, 0x04}, u"\u043B"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16Area(c.area), c.text) << c.what;
}

// -2 is 0xFFFFFFFE, written low byte first, and 01 02 00 00 reads back as 0x0201.
TEST(EntryTextTest, NumbersAreLittleEndian) {
  std::vector<uint8_t> bytes(4);
  PutInt32At(bytes, -2);
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(Int32At(std::vector<uint8_t>{0x01, 0x02, 0x00, 0x00}), 0x0201);
}

}  // namespace
