// The music screen's helpers: time texts, integer arithmetic with the
// divisions scripts must not make, the debug line, files of the phone and
// the width of a text in an engine text element's font.
#include "services/media/music_helper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/time/clock.h"
#include "platform/nuvex/gles_text.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::Services::Melvane::MusicHelper;

// Exercises the static MusicHelper helpers with table-driven cases: minutes-and-seconds text,
// signed division and bitwise and with a zero divisor, bounded random numbers, the debug line
// RetailMsg writes, text widths measured with engine text elements, and finding and deleting files
// of the phone. Debug-output captures let each test read the traces a helper wrote. The file tests
// run in a device fixture, so paths starting with a backslash resolve under its file system root.
struct TimeCase {
  int seconds;
  std::u16string text;
};

TEST(MusicHelperTest, FormatTime) {
  // The -75 case shows that the minutes and the seconds each keep their sign: -75/60 truncates to
  // -1 and -75%60 is -15, giving "-1:-15". Seconds are padded to two digits, minutes are not.
  for (const auto& [seconds, text] : {TimeCase{75, u"1:15"},
                                      TimeCase{5, u"0:05"},
                                      TimeCase{600, u"10:00"},
                                      TimeCase{0, u"0:00"},
                                      TimeCase{-75, u"-1:-15"}}) {
    EXPECT_EQ(MusicHelper::FormatTime(seconds).view(), text) << seconds;
  }
}

struct ArithmeticCase {
  int a, b;
  int quotient, conjunction;
};

TEST(MusicHelperTest, IntDevideAndLogicAnd) {
  ce::DebugOutputCapture debug(true);
  // Quotients truncate toward zero, so -7/2 is -3. -7&2 is 0 because bit 1 of -7 is clear in two's
  // complement. A zero divisor gives 0 and a debug line. INT32_MIN/-1, whose true quotient does
  // not fit in an int, comes back as INT32_MIN.
  const ArithmeticCase cases[] = {
      {7, 2, 3, 2}, {-7, 2, -3, 0}, {-8, 7, -1, 0}, {6, 3, 2, 2}, {5, 0, 0, 0}, {INT32_MIN, -1, INT32_MIN, INT32_MIN}};
  for (const auto& [a, b, quotient, conjunction] : cases) {
    EXPECT_EQ(MusicHelper::IntDevide(a, b), quotient) << a << "/" << b;
    EXPECT_EQ(MusicHelper::LogicAnd(a, b), conjunction) << a << "&" << b;
  }
  // Only the division by zero has to leave this trace; the other cases are not checked for output.
  EXPECT_NE(debug.Text().find(u"5 divided by 0"), std::u16string::npos);
}

TEST(MusicHelperTest, RandomStaysBelowItsBoundAndZeroIsNoBound) {
  ce::DebugOutputCapture debug(true);
  ce::FakeClock clock(1234);
  // Twenty draws, each made after the fake clock has moved on by 7, must all lie in 0..2.
  for (int i = 0; i < 20; ++i) {
    clock.Advance(7);
    const int value = MusicHelper::Random(3);
    EXPECT_GE(value, 0);
    EXPECT_LT(value, 3);
  }
  // A bound of 0 answers 0 instead of a range, and Random must have written a trace mentioning
  // itself.
  EXPECT_EQ(MusicHelper::Random(0), 0);
  EXPECT_NE(debug.Text().find(u"Random"), std::u16string::npos);
}

struct RetailCase {
  std::u16string text;
  std::u16string line;
};

TEST(MusicHelperTest, RetailMsgWritesTheTextAsItIs) {
  const std::u16string longText(300, u'z');
  // The text is written as given: printf-style markers such as %s stay literal. A 300-character
  // text is cut to its first 248 characters, between the "[MG] " prefix and the CRLF.
  const RetailCase cases[] = {{u"hello", u"[MG] hello\r\n"},
                              {u"100% %s %d", u"[MG] 100% %s %d\r\n"},
                              {longText, u"[MG] " + std::u16string(248, u'z') + u"\r\n"}};
  for (const auto& [text, line] : cases) {
    // One capture per case, so each comparison sees only that case's line.
    ce::DebugOutputCapture debug(true);
    MusicHelper::RetailMsg(Velora::string(text.c_str()));
    EXPECT_EQ(debug.Text(), line);
  }
}

// An element of the engine whose layout width is far narrower than the text.
void Narrow(nuvex::GLESText& element, int32_t size, bool bold) {
  nuvex::TextFont font;
  font.name = u"Tahoma";
  font.size = size;
  font.bold = bold;
  element.SetFont(font);
  // A layout width of 10 is far below the title's width, so any result above 10 shows that
  // wrapping plays no part in the measure.
  element.SetLayoutWidth(10);
}

TEST(MusicHelperTest, TheWidthIsTheWidestLineInTheElementsFontUnwrapped) {
  nuvex::GLESText regular, large, bold;
  Narrow(regular, 16, false);
  Narrow(large, 32, false);
  Narrow(bold, 16, true);
  const Velora::string title(u"Songs of the long road home");
  const int width = MusicHelper::GetStringWidth(&regular, title);
  EXPECT_GT(width, 10) << "the element's layout width wraps nothing";
  // Larger and bold fonts must give wider results, which shows that the element's own font is
  // used.
  EXPECT_GT(MusicHelper::GetStringWidth(&large, title), width);
  EXPECT_GT(MusicHelper::GetStringWidth(&bold, title), width);
  // A two-line text measures as its widest line, here the full title.
  EXPECT_EQ(MusicHelper::GetStringWidth(&regular, Velora::string(u"Songs\nSongs of the long road home")), width);
  EXPECT_LT(MusicHelper::GetStringWidth(&regular, Velora::string(u"Songs")), width);
  // Both empty text and a null element measure 0.
  EXPECT_EQ(MusicHelper::GetStringWidth(&regular, Velora::string(u"")), 0);
  EXPECT_EQ(MusicHelper::GetStringWidth(nullptr, title), 0) << "no element measures nothing";
}

class MusicHelperFileTest : public velora::testing::DeviceTest {
 protected:
  // Creates any missing parent folders and writes a single byte, then returns the host path so the
  // test can check it directly.
  static std::filesystem::path MakeFile(const std::filesystem::path& hostPath) {
    std::filesystem::create_directories(hostPath.parent_path());
    std::ofstream(hostPath) << "x";
    return hostPath;
  }
};

TEST_F(MusicHelperFileTest, FilesOfThePhoneAreSeenAndDeleted) {
  const auto song = MakeFile(ce::FileSystemRoot() / "My Music" / "a.mp3");
  // The lookup ignores case: "\my music\A.MP3" finds the file created as My Music/a.mp3.
  EXPECT_TRUE(MusicHelper::FileExists(u"\\my music\\A.MP3"));
  EXPECT_FALSE(MusicHelper::FileExists(u"\\My Music\\b.mp3"));
  MusicHelper::DeleteFile(u"\\My Music\\a.mp3");
  EXPECT_FALSE(std::filesystem::exists(song));
}

TEST_F(MusicHelperFileTest, APathThatLeavesThePhoneIsLeftAlone) {
  // A file outside the phone's root, which the ..-paths below try to reach.
  const auto outside = MakeFile(device_.path() / "outside.txt");
  const auto folder = ce::FileSystemRoot() / "Folder";
  std::filesystem::create_directories(folder);
  // Paths that climb above the root are neither seen nor deleted, and DeleteFile does not remove a
  // folder.
  EXPECT_FALSE(MusicHelper::FileExists(u"\\..\\outside.txt"));
  for (const char16_t* path : {u"\\..\\outside.txt", u"\\My Music\\..\\..\\outside.txt", u"\\Folder"}) {
    MusicHelper::DeleteFile(path);
  }
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(folder));
}

}  // namespace
