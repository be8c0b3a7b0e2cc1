/*
 * Checks that MediaListReader turns UTF-16LE text into lines of a path, two 32-bit numbers and a
 * text, and that GetFileType picks a type from a path's extension. ReadAll encodes each case's
 * text low byte first, wraps it in a string stream and hands it to a fresh reader. It calls Next
 * until Next answers false and keeps a copy of each line. Read and expected strings are narrowed
 * before comparison so gtest can print them.
 */
#include "services/media/camera_album/media_list.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/media/camera_album/album_item.h"
#include "services/media/camera_album/file_type.h"

namespace Velora::Services::CameraAlbum {
namespace {

// Writes each code unit as two bytes, low then high, so u'\xFEFF' becomes 0xFF then 0xFE. The
// reader gets this byte form, not the 16-bit string.
std::string LittleEndian(const std::u16string& text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// One MediaListLine is reused for every Next call and copied into the vector each time. Reading
// stops at the first false from Next, which by the cases below also happens at a blank line, not
// only at the end of the stream.
std::vector<MediaListLine> ReadAll(const std::u16string& text) {
  std::istringstream in(LittleEndian(text));
  MediaListReader reader(in);
  std::vector<MediaListLine> lines;
  MediaListLine line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

// Keeps only the low byte of each code unit, which is exact for the ASCII text every case uses.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(MediaListTest, LinesAreReadByTheListRules) {
  const std::u16string longPath = u"\\" + std::u16string(258, u'a');  // 259 characters: kept
  const std::u16string tooLong = u"\\" + std::u16string(259, u'b');   // 260: skipped
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<MediaListLine> expected;
  };
  // In ":1:2:x" the leading colon is dropped, so "1" is the path, 2 the first number and "x" the
  // second, which reads as 0 and leaves no text. " -12x" reads as -12 and "\t3" as 3: leading
  // blanks are skipped and parsing stops at the first non-digit. 99999999999 clamps to 2147483647
  // and its negative to -2147483648. A line of only colons has no path and is dropped without
  // ending the list.
  const Case cases[] = {
      {"all four fields", u"\\a.jpg:12:34:hello\n", {{u"\\a.jpg", 12, 34, u"hello"}}},
      {"leading colon skipped", u":1:2:x\n", {{u"1", 2, 0, u""}}},
      {"runs of colons are one", u"\\a.jpg:::7::8:t\n", {{u"\\a.jpg", 7, 8, u"t"}}},
      {"missing fields", u"\\a\n\\b:5\n\\c:5:6\n", {{u"\\a", 0, 0, u""}, {u"\\b", 5, 0, u""}, {u"\\c", 5, 6, u""}}},
      {"numbers as the C library reads them",
       u"\\a: -12x:+7\n\\b:x:\t3\n",
       {{u"\\a", -12, 7, u""}, {u"\\b", 0, 3, u""}}},
      {"beyond 32 bits stops at the limit",
       u"\\a:99999999999:-99999999999\n",
       {{u"\\a", 2147483647, -2147483648, u""}}},
      {"text stops at the next colon", u"\\a:1:2:one:two\n", {{u"\\a", 1, 2, u"one"}}},
      {"BOM and CR anywhere", u"\xFEFF\\a.j\rpg:1\xFEFF:2\r\n\\b\r\n", {{u"\\a.jpg", 1, 2, u""}, {u"\\b", 0, 0, u""}}},
      {"a blank line ends the list", u"\\a\n\n\\b\n", {{u"\\a", 0, 0, u""}}},
      {"a line of only CR and BOM is blank", u"\\a\n\r\xFEFF\n\\b\n", {{u"\\a", 0, 0, u""}}},
      {"no final line break", u"\\a:1", {{u"\\a", 1, 0, u""}}},
      {"a line of colons has no path", u":::\n\\b\n", {{u"\\b", 0, 0, u""}}},
      {"a field of 259 characters is kept", longPath + u":1\n", {{longPath, 1, 0, u""}}},
      {"a field over 259 characters skips the line", tooLong + u":1\n\\b\n", {{u"\\b", 0, 0, u""}}},
      {"a long text skips the line too", u"\\a:1:2:" + std::u16string(260, u't') + u"\n\\b\n", {{u"\\b", 0, 0, u""}}},
  };
  for (const Case& c : cases) {
    const auto lines = ReadAll(c.text);
    // ASSERT rather than EXPECT, because indexing the expected vector below is only valid when
    // both counts match.
    ASSERT_EQ(lines.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(Narrow(lines[i].path), Narrow(c.expected[i].path)) << c.name << " " << i;
      EXPECT_EQ(lines[i].value0, c.expected[i].value0) << c.name << " " << i;
      EXPECT_EQ(lines[i].value1, c.expected[i].value1) << c.name << " " << i;
      EXPECT_EQ(Narrow(lines[i].text), Narrow(c.expected[i].text)) << c.name << " " << i;
    }
  }
}

// A line stops after 1023 characters and the rest is read as the next line;
// of each only the first 779 characters count.
TEST(MediaListTest, LongLinesAreCutAndCounted) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<std::u16string> paths;
    std::vector<int32_t> values;
  };
  // 778 characters before "42": its "2" is the 780th character and dropped.
  const std::u16string path778 = u"\\" + std::u16string(249, u'p') + u":" + std::u16string(527, u':');
  // "\\x:5" plus 1019 colons is exactly 1023 characters, so the break after it forms a line of its
  // own; that line is blank and ends the list before \b. With "\\tail:9" in place of the break,
  // those seven characters become the next line and \b still follows.
  const Case cases[] = {
      {"exactly 1023 then a break: the break reads as an empty line and ends the list",
       u"\\x:5" + std::u16string(1019, u':') + u"\n\\b:6\n",
       {u"\\x"},
       {5}},
      {"1030 characters: the last seven are the next line",
       u"\\x:5" + std::u16string(1019, u':') + u"\\tail:9\n\\b\n",
       {u"\\x", u"\\tail", u"\\b"},
       {5, 9, 0}},
      {"only 779 characters count", path778 + u"42:1\n", {u"\\" + std::u16string(249, u'p')}, {4}},
  };
  // Only the path and the first number are checked here.
  for (const Case& c : cases) {
    const auto lines = ReadAll(c.text);
    ASSERT_EQ(lines.size(), c.paths.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(Narrow(lines[i].path), Narrow(c.paths[i])) << c.name << " " << i;
      EXPECT_EQ(lines[i].value0, c.values[i]) << c.name << " " << i;
    }
  }
}

// The extension is taken after the last dot of the last path part, regardless of case:
// "\\a.gif.jpg" is a still picture and "\\dir.gif\\a" has none. A missing or unknown extension
// such as ".mp4x" falls back to kStillPicture.
TEST(MediaListTest, TypeComesFromTheExtension) {
  struct Case {
    std::u16string path;
    int32_t type;
  };
  const Case cases[] = {
      {u"\\a.jpg", kStillPicture},
      {u"\\a", kStillPicture},
      {u"\\a.png", kStillPicture},
      {u"\\a.WMV", kSkippedType},
      {u"\\a.avi", kVideo},
      {u"\\a.3GP", kVideo},
      {u"\\a.mp4", kVideo},
      {u"\\a.skm", kVideo},
      {u"\\a.3g2", kVideo},
      {u"\\a.Gif", kGif},
      {u"\\a.gif.jpg", kStillPicture},
      {u"\\a.mp4x", kStillPicture},
      {u"\\a.wmvxyz", kStillPicture},
      {u"\\dir.gif\\a", kStillPicture},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileType(c.path), c.type) << Narrow(c.path);
}

}  // namespace
}  // namespace Velora::Services::CameraAlbum
