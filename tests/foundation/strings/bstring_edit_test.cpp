/*
 * Tests BString's edits and how much room they leave. Each edit is made on a copy that shares the
 * original's header, so it must first give the copy text of its own and leave the original as it
 * was. The table tests then check capacity. A shared string being edited gets one private header
 * sized for the result, not a copy of its old size grown afterwards, and the original's reference
 * count drops back to 1.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/strings/bstring.h"
#include "tests/support/foundation/bstring_probe.h"

namespace {

using Bstrlib::BString;
using velora::testing::CapacityOf;
using velora::testing::HeaderOf;
using velora::testing::ReferencesOf;
using velora::testing::Text;

struct EditCase {
  const char* what;
  std::u16string start;
  // Applied to the copy only.
  std::function<void(BString&)> edit;
  std::u16string expected;
};

class BStringEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(BStringEditTest, ChangesOnlyTheEditedCopy) {
  const auto& c = GetParam();
  const BString original(c.start.c_str());
  // The copy shares the original's header until the edit makes it private.
  BString edited(original);
  c.edit(edited);
  EXPECT_EQ(Text(edited), c.expected) << c.what;
  // The original must still hold the text it was made from.
  EXPECT_EQ(Text(original), c.start) << c.what << ": the shared original must not change";
}

// Positions past the end are padded with the fill unit before the new text: inserting "x" at 4
// into "ab" with '.' gives "ab..x". Removing 3 from -1 in "abcdef" takes only "ab".
// Find-and-replace runs left to right without overlap, so "aaaa" with "aa" to "a" gives "aa". A
// null find, or an empty or null trim set, leaves the text alone. Edits that use the string's own
// text see it as it was before the edit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BStringEditTest,
    ::testing::Values(
        EditCase{"append string", u"ab", [](BString& s) { s += BString(u"cd"); }, u"abcd"},
        EditCase{"append itself", u"ab", [](BString& s) { s += s; }, u"abab"},
        EditCase{"append own text", u"ab", [](BString& s) { s += s.c_str(); }, u"abab"},
        EditCase{"append character", u"ab", [](BString& s) { s += u'c'; }, u"abc"},
        EditCase{"plus", u"ab", [](BString& s) { s = u"<" + s + u">"; }, u"<ab>"},
        EditCase{"insert", u"abef", [](BString& s) { s.insert(2, BString(u"cd"), u' '); }, u"abcdef"},
        EditCase{"insert past the end", u"ab", [](BString& s) { s.insert(4, BString(u"x"), u'.'); }, u"ab..x"},
        EditCase{"insert itself", u"ab", [](BString& s) { s.insert(1, s, u' '); }, u"aabb"},
        EditCase{"insert characters", u"ab", [](BString& s) { s.insertchrs(1, 2, u'-'); }, u"a--b"},
        EditCase{"insert characters past the end", u"ab", [](BString& s) { s.insertchrs(3, 2, u'-'); }, u"ab---"},
        EditCase{"remove", u"abcdef", [](BString& s) { s.remove(1, 2); }, u"adef"},
        EditCase{"remove from negative", u"abcdef", [](BString& s) { s.remove(-1, 3); }, u"cdef"},
        EditCase{"remove past the end", u"abcdef", [](BString& s) { s.remove(4, 10); }, u"abcd"},
        EditCase{"replace inside", u"abcdef", [](BString& s) { s.replace(1, 2, u"XYZ"); }, u"aXYZdef"},
        EditCase{"replace to the end", u"abcdef", [](BString& s) { s.replace(4, 2, u"Z"); }, u"abcdZ"},
        EditCase{"replace past the end", u"ab", [](BString& s) { s.replace(4, 1, u"Z", u'.'); }, u"ab..Z"},
        EditCase{"replace with own text", u"abcdef", [](BString& s) { s.replace(0, 1, s.c_str() + 4); }, u"efbcdef"},
        EditCase{"find and replace longer", u"ababab", [](BString& s) { s.findreplace(u"ab", u"abc"); }, u"abcabcabc"},
        EditCase{"find and replace shorter", u"aaaa", [](BString& s) { s.findreplace(u"aa", u"a"); }, u"aa"},
        EditCase{"find and replace without case",
                 u"Home HOME home",
                 [](BString& s) { s.findreplacecaseless(u"home", u"x"); },
                 u"x x x"},
        EditCase{"find and replace null", u"ab", [](BString& s) { s.findreplace(nullptr, u"x"); }, u"ab"},
        EditCase{"trunc", u"abcdef", [](BString& s) { s.trunc(3); }, u"abc"},
        EditCase{"trunc longer", u"abc", [](BString& s) { s.trunc(10); }, u"abc"},
        EditCase{"ltrim white space", u" \t\r\nab ", [](BString& s) { s.ltrim(); }, u"ab "},
        EditCase{"rtrim white space", u" ab \v\f", [](BString& s) { s.rtrim(); }, u" ab"},
        EditCase{"trim all", u"   ", [](BString& s) { s.ltrim(BString(u" ")); }, u""},
        EditCase{"rtrim all", u"   ", [](BString& s) { s.rtrim(BString(u" ")); }, u""},
        EditCase{"ltrim an empty set", u"  ab  ", [](BString& s) { s.ltrim(BString(u"")); }, u"  ab  "},
        EditCase{"rtrim an empty set", u"  ab  ", [](BString& s) { s.rtrim(BString(u"")); }, u"  ab  "},
        EditCase{"ltrim a null set", u"  ab  ", [](BString& s) { s.ltrim(BString()); }, u"  ab  "},
        EditCase{"rtrim a null set", u"  ab  ", [](BString& s) { s.rtrim(BString()); }, u"  ab  "},
        EditCase{"upper", u"velora \u00E4", [](BString& s) { s.toupper(); }, u"VELORA \u00C4"},
        EditCase{"lower", u"VELORA \u00C4", [](BString& s) { s.tolower(); }, u"velora \u00E4"},
        EditCase{"format long result",
                 u"",
                 [](BString& s) { s.format(u"%s-%d", u"0123456789ABCDEF", 42); },
                 u"0123456789ABCDEF-42"},
        EditCase{"format own text", u"ab", [](BString& s) { s.format(u"[%s]", s); }, u"[ab]"},
        EditCase{"format width", u"", [](BString& s) { s.format(u"%5ld|%-3x|%c", 7, 255, u'z'); }, u"    7|ff |z"}));

// A shared string is written anew from the shared text; it must end with the
// text and the capacity that copying it first and replacing after would give.
struct SharedReplaceCase {
  const char* what;
  std::u16string start;
  const char16_t* find;
  const char16_t* replacement;
  bool caseless;
  std::u16string expected;
  // Capacity of the edited string afterwards, in code units.
  int32_t capacity;
};

TEST(BStringEdit, SharedFindReplaceMakesAPrivateStringOfTheGrowthRuleCapacity) {
  // "abab" becomes "abcabc", six units in a capacity of 8, while "abababab" becomes sixteen units
  // and takes 32. A shorter result, or no match at all, still ends in a private string of capacity
  // 8.
  const SharedReplaceCase cases[] = {
      {"growing within the copy's room", u"abab", u"ab", u"abc", false, u"abcabc", 8},
      {"growing past the copy's room", u"abababab", u"ab", u"abcd", false, u"abcdabcdabcdabcd", 32},
      {"growing past the copy's room after the last match", u"abxxxxx", u"ab", u"abc", false, u"abcxxxxx", 16},
      {"shrinking", u"aaaa", u"aa", u"a", false, u"aa", 8},
      {"same length", u"abab", u"b", u"c", false, u"acac", 8},
      {"no match", u"abc", u"x", u"yy", false, u"abc", 8},
      {"caseless growing", u"aAa", u"a", u"bb", true, u"bbbbbb", 8},
  };
  // Each case makes its own original, so the reference count checked belongs to that case alone.
  for (const auto& c : cases) {
    const BString original(c.start.c_str());
    BString edited(original);
    if (c.caseless) {
      edited.findreplacecaseless(c.find, c.replacement);
    } else {
      edited.findreplace(c.find, c.replacement);
    }
    EXPECT_EQ(Text(edited), c.expected) << c.what;
    EXPECT_EQ(CapacityOf(edited), c.capacity) << c.what;
    // The edit must leave the shared header to the original, whose count falls back to 1 and whose
    // text stays.
    EXPECT_NE(HeaderOf(edited), HeaderOf(original)) << c.what;
    EXPECT_EQ(ReferencesOf(original), 1) << c.what;
    EXPECT_EQ(Text(original), c.start) << c.what;
  }
}

// Appending or inserting into a shared string makes its private copy once,
// with room for the result by the growth rule: copying it first and growing
// after would double the room once more. A string of its own grows where it
// lies when the result does not fit.
struct GrowCase {
  const char* what;
  bool shared;
  std::u16string start;
  std::function<void(BString&)> edit;
  std::u16string expected;
  int32_t capacity;
};

TEST(BStringEdit, GrowingMakesRoomForTheResultAtOnce) {
  // "abc" plus "defg" is seven units in a capacity of 8, fifteen units fit in 16, and "abcdefgh"
  // appended to itself is sixteen units, which takes 32. A shared string given nothing to append
  // still ends private, with capacity 16.
  const GrowCase cases[] = {
      {"shared, text", true, u"abc", [](BString& s) { s += u"defg"; }, u"abcdefg", 8},
      {"shared, text to fifteen", true, u"abcdefghij", [](BString& s) { s += u"klmno"; }, u"abcdefghijklmno", 16},
      {"shared, string", true, u"abc", [](BString& s) { s += BString(u"defg"); }, u"abcdefg", 8},
      {"shared, string to fifteen",
       true,
       u"abcdefghij",
       [](BString& s) { s += BString(u"klmno"); },
       u"abcdefghijklmno",
       16},
      {"shared, itself", true, u"abcdefgh", [](BString& s) { s += s; }, u"abcdefghabcdefgh", 32},
      {"shared, character", true, u"abcdef", [](BString& s) { s += u'g'; }, u"abcdefg", 8},
      {"shared, plus", true, u"abc", [](BString& s) { s = s + BString(u"defg"); }, u"abcdefg", 8},
      {"shared, insert", true, u"aefg", [](BString& s) { s.insert(1, BString(u"bcd"), u' '); }, u"abcdefg", 8},
      {"shared, insert past the end",
       true,
       u"abc",
       [](BString& s) { s.insert(5, BString(u"fg"), u'.'); },
       u"abc..fg",
       8},
      {"shared, insert characters", true, u"ag", [](BString& s) { s.insertchrs(1, 5, u'-'); }, u"a-----g", 8},
      {"shared, insert characters past the end",
       true,
       u"abc",
       [](BString& s) { s.insertchrs(5, 2, u'-'); },
       u"abc----",
       8},
      {"shared, nothing", true, u"abcdefg", [](BString& s) { s += u""; }, u"abcdefg", 16},
      {"own, text", false, u"abc", [](BString& s) { s += u"de"; }, u"abcde", 8},
      {"own, string", false, u"abc", [](BString& s) { s += BString(u"de"); }, u"abcde", 8},
      {"own, character", false, u"abc", [](BString& s) { s += u'd'; }, u"abcd", 8},
      {"own, insert", false, u"ae", [](BString& s) { s.insert(1, BString(u"bcd"), u' '); }, u"abcde", 8},
      {"own, insert characters", false, u"ae", [](BString& s) { s.insertchrs(1, 3, u'-'); }, u"a---e", 8},
  };
  for (const auto& c : cases) {
    BString edited(c.start.c_str());
    // Only a shared case keeps a second reference; otherwise original is an empty string and
    // edited's header has just the one.
    const BString original = c.shared ? edited : BString();
    c.edit(edited);
    EXPECT_EQ(Text(edited), c.expected) << c.what;
    EXPECT_EQ(CapacityOf(edited), c.capacity) << c.what;
    // Making the copy private must leave the original with its text and one reference.
    if (c.shared) {
      EXPECT_EQ(Text(original), c.start) << c.what;
      EXPECT_EQ(ReferencesOf(original), 1) << c.what;
    }
  }
}

TEST(BStringEdit, FormatLongerThanTwiceItsFormat) {
  BString s;
  const std::u16string long_(300, u'q');
  // The 600-unit result is far longer than the four-unit format, so format must size its output by
  // the result and not by the format.
  s.format(u"%s%s", long_.c_str(), long_.c_str());
  EXPECT_EQ(s.length(), 600);
}

}  // namespace
