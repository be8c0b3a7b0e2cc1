/*
 * Checks ReadHotlist against hotlist texts built in memory, each case pairing a text, the
 * skipFolders flag and the maximum with the lines the reader should yield. The Read helper
 * flattens the result into "ID NAME URL" strings, or the single line "none" when the reader
 * returns nothing, so a refused file and a file that yields no favourites compare differently. The
 * cases cover the header and options checks, folders, the maximum, optional and misplaced keys,
 * UTF-8 text and the longest id.
 */
#include "services/internet/favorites/hotlist_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ce/text.h"

namespace {

using Velora::Services::WebFavorites::ReadHotlist;
using Velora::Services::WebFavorites::WebFavorite;

// Header lines the reader accepts, with a blank line after the options; the refusal cases change
// one part of them at a time.
constexpr char kHeader[] = "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n";

// One #URL block with tab-indented keys in the order ID, NAME, CREATED, URL, closed by a blank
// line, so blocks can be concatenated into one file.
std::string Bookmark(int id, const std::string& name, const std::string& url) {
  return "#URL\n\tID=" + std::to_string(id) + "\n\tNAME=" + name + "\n\tCREATED=1199145600\n\tURL=" + url + "\n\n";
}

// "none" when nothing could be read, else "ID NAME URL" per favourite.
std::vector<std::string> Read(const std::string& text, bool skipFolders, int32_t maximum) {
  // The result is tested for emptiness and then dereferenced, so a refused file gives no list at
  // all rather than an empty one.
  const auto favorites = ReadHotlist(text, skipFolders, maximum);
  // Keeps "none" apart from {}, the result of a file that was accepted but yielded no favourite
  // (see TwentyOneDigitIdIsUnreadable).
  if (!favorites) return {"none"};
  std::vector<std::string> lines;
  for (const WebFavorite& f : *favorites) {
    // Every favourite is expected with Created 0, including those whose block carries a CREATED
    // value from Bookmark.
    EXPECT_EQ(f.Created, 0u);
    // Name and Url come back as UTF-16 and are turned into UTF-8 to compare with the literals, so
    // an empty name leaves two spaces, as in "1  u".
    lines.push_back(std::to_string(f.Id) + " " + ce::Utf16ToUtf8(f.Name.view()) + " " + ce::Utf16ToUtf8(f.Url.view()));
  }
  return lines;
}

// The first member doubles as the generated test name through the lambda given to
// INSTANTIATE_TEST_SUITE_P.
struct HotlistCase {
  const char* name;
  std::string text;
  bool skipFolders;
  int32_t maximum;
  std::vector<std::string> read;
};

class HotlistReaderTest : public ::testing::TestWithParam<HotlistCase> {};

TEST_P(HotlistReaderTest, ReadsTheFavourites) {
  EXPECT_EQ(Read(GetParam().text, GetParam().skipFolders, GetParam().maximum), GetParam().read);
}

// The cases reuse these texts; kThree extends kTwo so the maximum cases can cut a list of three.
const std::string kTwo = Bookmark(1, "One", "http://one.invalid/") + Bookmark(2, "Two", "http://two.invalid/");
const std::string kThree = kTwo + Bookmark(3, "Three", "http://three.invalid/");
// A folder with ID 9 holds "Inside" and is closed by the "-" line; with skipFolders only "Inside"
// drops out, so the "-" ends the skipping and "After" is read again.
const std::string kFolder =
    Bookmark(1, "Before", "http://b.invalid/") + "#FOLDER\n\tID=9\n\tNAME=Folder\n\tCREATED=1\n\n" +
    Bookmark(2, "Inside", "http://i.invalid/") + "-\n\n" + Bookmark(3, "After", "http://a.invalid/");

// Traced maximums: -1 reads all three, 2 reads two, and both 1 and 0 read one. Reading stops at a
// block whose NAME comes before ID, or at an unknown key, but the favourites read before that
// point are still returned. A 20-digit id with leading zeros reads as 42, while 21 digits gives an
// empty list.
INSTANTIATE_TEST_SUITE_P(
    Files, HotlistReaderTest,
    ::testing::Values(
        HotlistCase{"Plain", kHeader + kTwo, false, -1, {"1 One http://one.invalid/", "2 Two http://two.invalid/"}},
        HotlistCase{"ByteOrderMarkIsSkipped",
                    "\xEF\xBB\xBF" + std::string(kHeader) + kTwo,
                    false,
                    -1,
                    {"1 One http://one.invalid/", "2 Two http://two.invalid/"}},
        HotlistCase{"OptionsInOtherOrderWithOthers",
                    "Opera Hotlist version 2.0\nOptions: version=3,  x=y ,encoding=utf8\n" + kTwo,
                    false,
                    1,
                    {"1 One http://one.invalid/"}},
        HotlistCase{"VersionTwoIsRefused",
                    "Opera Hotlist version 2.0\nOptions: encoding = utf8, version=2\n" + kTwo,
                    false,
                    -1,
                    {"none"}},
        HotlistCase{"OtherEncodingIsRefused",
                    "Opera Hotlist version 2.0\nOptions: encoding = latin1, version=3\n" + kTwo,
                    false,
                    -1,
                    {"none"}},
        HotlistCase{"MissingVersionIsRefused",
                    "Opera Hotlist version 2.0\nOptions: encoding=utf8\n" + kTwo,
                    false,
                    -1,
                    {"none"}},
        HotlistCase{"OtherHeaderIsRefused",
                    "Opera Hotlist version 1.0\nOptions: encoding=utf8, version=3\n" + kTwo,
                    false,
                    -1,
                    {"none"}},
        HotlistCase{"FolderContentsReadInFileOrder",
                    kHeader + kFolder,
                    false,
                    -1,
                    {"1 Before http://b.invalid/", "2 Inside http://i.invalid/", "3 After http://a.invalid/"}},
        HotlistCase{"FolderContentsSkipped",
                    kHeader + kFolder,
                    true,
                    -1,
                    {"1 Before http://b.invalid/", "3 After http://a.invalid/"}},
        HotlistCase{
            "MaximumTwo", kHeader + kThree, false, 2, {"1 One http://one.invalid/", "2 Two http://two.invalid/"}},
        HotlistCase{"MaximumMinusOneReadsAll",
                    kHeader + kThree,
                    false,
                    -1,
                    {"1 One http://one.invalid/", "2 Two http://two.invalid/", "3 Three http://three.invalid/"}},
        HotlistCase{"MaximumZeroReadsOne", kHeader + kThree, false, 0, {"1 One http://one.invalid/"}},
        HotlistCase{"CreatedMayBeLeftOut",
                    kHeader + std::string("#URL\n\tID=5\n\tNAME=N\n\tURL=http://n.invalid/\n"),
                    false,
                    -1,
                    {"5 N http://n.invalid/"}},
        HotlistCase{"NameBeforeIdEndsTheReading",
                    kHeader + Bookmark(1, "One", "http://one.invalid/") +
                        "#URL\n\tNAME=Two\n\tID=2\n\tURL=http://two.invalid/\n" + Bookmark(3, "Three", "u"),
                    false,
                    -1,
                    {"1 One http://one.invalid/"}},
        HotlistCase{"Utf8NameAndUrl",
                    kHeader + Bookmark(7, "Caf\xC3\xA9 \xE2\x82\xAC", "http://x.invalid/\xC3\xA9"),
                    false,
                    -1,
                    {"7 Caf\xC3\xA9 \xE2\x82\xAC http://x.invalid/\xC3\xA9"}},
        HotlistCase{"TwentyDigitIdIsRead",
                    kHeader + std::string("#URL\n\tID=00000000000000000042\n\tNAME=N\n\tURL=u\n"),
                    false,
                    -1,
                    {"42 N u"}},
        HotlistCase{"TwentyOneDigitIdIsUnreadable",
                    kHeader + std::string("#URL\n\tID=000000000000000000042\n\tNAME=N\n\tURL=u\n"),
                    false,
                    -1,
                    {}},
        HotlistCase{"UnknownKeyEndsTheReading",
                    kHeader + std::string("#URL\n\tID=1\n\tNAME=N\n\tURL=u\n\tVISITED=3\n") + Bookmark(2, "T", "v"),
                    false,
                    -1,
                    {"1 N u"}},
        HotlistCase{
            "EmptyNameStaysOnItsLine", kHeader + std::string("#URL\n\tID=1\n\tNAME=\n\tURL=u\n"), false, -1, {"1  u"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
