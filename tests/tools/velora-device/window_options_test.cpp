// The words of `velora-device window open`, and the journal lines of the
// companion that holds the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/velora-device/window_options.h"

namespace {

using velora::device::ParseWindowOpen;
using velora::device::WindowJournalLine;

// Every option is given once, except --child, which is given twice; both children are kept in the
// order given.
TEST(WindowOptionsTest, EveryOptionIsTaken) {
  const auto options = ParseWindowOpen({"Notes",
                                        "--title",
                                        "My notes",
                                        "--owner",
                                        "shell",
                                        "--module",
                                        "\\Windows\\services.exe",
                                        "--child",
                                        "Dialer",
                                        "--child",
                                        "sbedit",
                                        "--ignore-close"});
  // A refused parse is falsy, so the dereferences below rely on this assertion stopping the test
  // first.
  ASSERT_TRUE(options);
  EXPECT_EQ(options->className, u"Notes");
  EXPECT_EQ(options->title, u"My notes");
  EXPECT_TRUE(options->ownerShell);
  EXPECT_EQ(options->module, u"\\Windows\\services.exe");
  EXPECT_EQ(options->children, (std::vector<std::u16string>{u"Dialer", u"sbedit"}));
  EXPECT_TRUE(options->ignoreClose);
}

// With only a class, both flags are false and there are no children.
TEST(WindowOptionsTest, ABareClassOwnsNothingAndCloses) {
  const auto options = ParseWindowOpen({"Dialog"});
  ASSERT_TRUE(options);
  EXPECT_FALSE(options->ownerShell);
  EXPECT_FALSE(options->ignoreClose);
  EXPECT_TRUE(options->children.empty());
}

TEST(WindowOptionsTest, WrongWordsAreRefused) {
  // Each case must be refused: no words, a first word that is an option rather than a class, an
  // empty class, an --owner other than shell, an option with no value, an empty child or one
  // holding a tab, an unknown option, and a lone 0xFF byte, which is never valid UTF-8.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--title", "x"},
      {""},
      {"Notes", "--owner", "today"},
      {"Notes", "--title"},
      {"Notes", "--child", ""},
      {"Notes", "--child", "a\tb"},
      {"Notes", "--colour", "red"},
      {"\xFF"},
  };
  for (const auto& words : cases) EXPECT_FALSE(ParseWindowOpen(words)) << ::testing::PrintToString(words);
}

TEST(WindowOptionsTest, JournalLinesAreDecimalAndCopyDataCarriesItsText) {
  // Numbers are printed in decimal: 0x75 becomes 117, and a negative last argument keeps its sign,
  // as -2.
  EXPECT_EQ(WindowJournalLine(u"Notes", 16, 0, 0, std::nullopt), u"window Notes 16 0 0");
  EXPECT_EQ(WindowJournalLine(u"Dialog", 257, 0x75, -2, std::nullopt), u"window Dialog 257 117 -2");
  // With a pair, the line has "copydata", then the third argument and then the pair's number and
  // text. The fourth argument, 1234, is not printed.
  EXPECT_EQ(WindowJournalLine(u"Notes", 74, 0, 1234, std::make_pair(uint64_t{1}, std::u16string(u"--home"))),
            u"window Notes copydata 0 1 --home");
  // A fixed-size buffer: its text ends at the terminator.
  EXPECT_EQ(
      WindowJournalLine(u"ZeqAlbum", 74, 4026, 1234, std::make_pair(uint64_t{0}, std::u16string(u"a b\0\0rest", 9))),
      u"window ZeqAlbum copydata 4026 0 a b");
}

}  // namespace
