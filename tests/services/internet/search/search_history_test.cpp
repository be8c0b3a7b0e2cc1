/*
 * Runs HistoryGet against a history file on the device fixture's disk. Searches are added with
 * AddWord, and one worker pass lists words into a fake owner through GetRecentList or FilterList.
 * The file is written when the HistoryGet ends. The cases fix how lines are read and ranked, how a
 * search is trimmed and recorded, how a full history drops its oldest line, and how a worker drops
 * its words once its request goes stale. The file tests check that Clear empties the file at once
 * and that a new file gets mode 0600.
 */
#include "services/internet/search/search_history.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ce/debug_output.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/text.h"
#include "tests/support/device_fixture.h"

namespace {

using Velora::Services::google_suggestion::HistoryGet;
using Velora::Services::google_suggestion::ISearchOwner;
using Velora::Services::google_suggestion::ListPart;
using velora::testing::HostFileBytes;
using velora::testing::WriteHostFileBytes;

constexpr char16_t kPath[] = u"\\windows\\search_history";

std::vector<std::string> Utf8(const std::vector<Velora::string>& words) {
  std::vector<std::string> texts;
  for (const Velora::string& word : words) texts.push_back(ce::Utf16ToUtf8(word.view()));
  return texts;
}

Velora::string Text(const char* utf8) { return Velora::string(ce::Utf8ToUtf16(utf8).c_str()); }

// The list object as the history's workers see it: ten recent words, the
// query text it is given, and request 1, which stays current for the first
// `currentFor` asks and is stale after them. What the workers hand over is
// kept.
class HistoryOwner : public ISearchOwner {
 public:
  explicit HistoryOwner(const char* query, uint32_t currentFor = UINT32_MAX) : query_(Text(query)), left_(currentFor) {}

  // Counts down the asks that are left. After currentFor asks, every ask answers 2, so a worker
  // holding request 1 sees itself as stale from then on. left_ is mutable because the interface
  // method is const.
  uint32_t CurrentRequest() const override {
    if (left_ == 0) return 2;
    --left_;
    return 1;
  }
  Velora::string QueryText() const override { return query_; }
  uint32_t MaxRecentLen() const override { return 10; }
  // The count and the last words handed over are what the tests check.
  size_t Complete(uint32_t n, ListPart part, std::vector<Velora::string> words) override {
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(part, ListPart::History);
    ++completions;
    handed = std::move(words);
    return handed.size();
  }
  // HistoryGet never needs a connection, so any call to this fails the test.
  void Reconnect() override { ADD_FAILURE() << "the history asks for no connection"; }

  int completions = 0;
  std::vector<Velora::string> handed;

 private:
  const Velora::string query_;
  mutable uint32_t left_;
};

// What one run of the history does: the file it starts from, the searches
// recorded, then the words listed and the file written at the end.
struct HistoryCase {
  const char* name;
  std::string file;
  // The number of entries the history holds; reading takes one more, as ReadsOneMoreThanMaxFileLen
  // shows.
  uint32_t maxFileLen = 100;
  std::vector<const char*> searches;
  // An empty prefix lists the 10 most used words.
  const char* prefix = "";
  std::vector<std::string> listed;
  std::string written;  // the file after the run; unchanged when no search
};

// Entries(2) is "w0\t1\nw1\t1\n", oldest first.
std::string Entries(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "w" + std::to_string(i) + "\t1\n";
  return text;
}

// The phone's Windows folder, where the history lives, is always there.
class WindowsFolderTest : public velora::testing::DeviceTest {
 protected:
  WindowsFolderTest() { std::filesystem::create_directories(*ce::MapPath(u"\\Windows")); }
};

class SearchHistoryTest : public WindowsFolderTest, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(SearchHistoryTest, ListsAndWritesTheHistory) {
  const HistoryCase& c = GetParam();
  // With an empty string no file exists when the history starts.
  if (!c.file.empty()) WriteHostFileBytes(kPath, c.file);
  {
    // The prefix is also the owner's query text, which FilterList matches against.
    auto owner = std::make_shared<HistoryOwner>(c.prefix);
    HistoryGet history(c.maxFileLen, kPath, owner);
    for (const char* search : c.searches) history.AddWord(Text(search));
    if (std::string(c.prefix).empty()) {
      history.GetRecentList(1);
    } else {
      history.FilterList(1);
    }
    EXPECT_EQ(owner->completions, 1);
    EXPECT_EQ(Utf8(owner->handed), c.listed);
  }
  EXPECT_EQ(HostFileBytes(kPath), c.searches.empty() ? c.file : c.written);
}

// Words(14, 4) is w14 down to w5: the ten newest entries, since all their counts are equal.
std::vector<std::string> Words(int from, int to) {
  std::vector<std::string> words;
  for (int i = from; i > to; --i) words.push_back("w" + std::to_string(i));
  return words;
}

// Words rank by count, highest first, and among equal counts the later line comes first. A
// repeated search moves its line to the end with one more use, and a full history drops its first
// line. Lines lacking a word, a tab or a count are skipped, as is an overlong line, but a count
// that is not a number still keeps its word. A search is trimmed, and each inner tab, CR and LF
// becomes a space, so "b\r\nc" becomes "b  c".
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchHistoryTest,
    ::testing::Values(
        HistoryCase{
            "MostUsedFirstIgnoringCase", "apple\t1\napricot\t3\nbanana\t5\n", 100, {}, "AP", {"apricot", "apple"}, ""},
        HistoryCase{"SameTextTwiceCountsTwoAtTheEnd",
                    "",
                    100,
                    {"rain", "sun", "rain"},
                    "",
                    {"rain", "sun"},
                    "sun\t1\nrain\t2\n"},
        HistoryCase{"OtherCaseIsAnotherEntry", "rain\t2\n", 100, {"Rain"}, "r", {"rain", "Rain"}, "rain\t2\nRain\t1\n"},
        HistoryCase{"NewWordDropsTheOldestOfAFullHistory",
                    Entries(100),
                    100,
                    {"new"},
                    "new",
                    {"new"},
                    Entries(100).substr(Entries(1).size()) + "new\t1\n"},
        HistoryCase{"KnownWordOnlyMovesToTheEnd",
                    Entries(100),
                    100,
                    {"w0"},
                    "w0",
                    {"w0"},
                    Entries(100).substr(Entries(1).size()) + "w0\t2\n"},
        HistoryCase{"EmptyPrefixListsTenMostUsed", Entries(15), 100, {}, "", Words(14, 4), ""},
        HistoryCase{
            "MalformedLinesAreSkipped", "notab\n\tnoword\nnocount\t\nok\t2\nbad\tx\n", 100, {}, "", {"ok", "bad"}, ""},
        HistoryCase{
            "LongLineIsSkippedNotTheEnd", std::string(259, 'x') + "\t1\nafter\t1\n", 100, {}, "", {"after"}, ""},
        HistoryCase{"ReadsOneMoreThanMaxFileLen", Entries(5), 3, {}, "", {"w3", "w2", "w1", "w0"}, ""},
        HistoryCase{"SearchIsTrimmedAndKeptOnOneLine", "", 100, {" \ta\tb\r\nc \n"}, "", {"a b  c"}, "a b  c\t1\n"},
        HistoryCase{"Utf8WordsRoundTrip",
                    "caf\xc3\xa9\t1\n",
                    100,
                    {"caf\xc3\xa9"},
                    "CAF",
                    {"caf\xc3\xa9"},
                    "caf\xc3\xa9\t2\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A worker whose request goes stale while it takes words hands nothing
// over and says which worker it was; words it does not take ask nothing.
struct StaleWorkerCase {
  const char* name;
  bool recent;  // GetRecentList, else FilterList of the query
  const char* query;
  uint32_t currentFor;  // the request is current for this many asks
  int completions;
  std::vector<std::string> handed;
  const char16_t* logged;
  const char16_t* notLogged;
};

class HistoryWorkerTest : public WindowsFolderTest, public ::testing::WithParamInterface<StaleWorkerCase> {};

TEST_P(HistoryWorkerTest, TakesWordsOnlyWhileItsRequestIsCurrent) {
  const StaleWorkerCase& c = GetParam();
  // Counts 1, 2 and 3 rank the recent list as rain, snow, rainbow.
  WriteHostFileBytes(kPath, "rainbow\t1\nsnow\t2\nrain\t3\n");
  // The worker asks for the current request once for each word it takes, so currentFor sets the
  // word at which it turns stale.
  auto owner = std::make_shared<HistoryOwner>(c.query, c.currentFor);
  HistoryGet history(100, kPath, owner);
  ce::DebugOutputCapture capture(true);
  if (c.recent) {
    history.GetRecentList(1);
  } else {
    history.FilterList(1);
  }
  EXPECT_EQ(owner->completions, c.completions);
  EXPECT_EQ(Utf8(owner->handed), c.handed);
  EXPECT_NE(capture.Text().find(c.logged), std::u16string::npos) << ce::Utf16ToUtf8(capture.Text());
  EXPECT_EQ(capture.Text().find(c.notLogged), std::u16string::npos) << ce::Utf16ToUtf8(capture.Text());
}

// In RecentStale, two asks pass and the third word finds request 2, so nothing is handed over and
// no count is logged. FilterWhileCurrent trims " RA " and matches two words within two asks.
// FilterStale turns stale at the second match. With "x" no word matches and no ask is made, yet
// the worker still completes with an empty list.
INSTANTIATE_TEST_SUITE_P(
    Workers, HistoryWorkerTest,
    ::testing::Values(StaleWorkerCase{"RecentWhileCurrent",
                                      true,
                                      "",
                                      UINT32_MAX,
                                      1,
                                      {"rain", "snow", "rainbow"},
                                      u"HistoryGet::GetRecentList \r\n[HistoryGet] - GetRecentList count = 3\r\n",
                                      u"Thread ID Changed"},
                      StaleWorkerCase{"RecentStaleAtTheThirdWord",
                                      true,
                                      "",
                                      2,
                                      0,
                                      {},
                                      u"HistoryGet::GetRecentList, Thread ID Changed! \r\n",
                                      u"GetRecentList count"},
                      StaleWorkerCase{"FilterWhileCurrent",
                                      false,
                                      " RA ",
                                      2,
                                      1,
                                      {"rain", "rainbow"},
                                      u"HistoryGet::FilterList \r\n",
                                      u"Thread ID Changed"},
                      StaleWorkerCase{"FilterStaleAtTheSecondMatch",
                                      false,
                                      "ra",
                                      1,
                                      0,
                                      {},
                                      u"HistoryGet::FilterList, Thread ID Changed! \r\n",
                                      u"GetRecentList"},
                      StaleWorkerCase{"FilterWithoutAMatchAsksNothing",
                                      false,
                                      "x",
                                      0,
                                      1,
                                      {},
                                      u"HistoryGet::FilterList \r\n",
                                      u"Thread ID Changed"}),
    [](const auto& info) { return std::string(info.param.name); });

class SearchHistoryFileTest : public WindowsFolderTest {};

TEST_F(SearchHistoryFileTest, ClearingEmptiesTheFileAtOnceAndLaterSearchesAreSaved) {
  WriteHostFileBytes(kPath, "old\t4\n");
  {
    // Built without an owner, this history only records words and writes the file.
    HistoryGet history(100, kPath);
    // Clear writes the empty file straight away, not when the history ends.
    history.Clear();
    EXPECT_TRUE(history.Empty());
    EXPECT_EQ(HostFileBytes(kPath), "");
    history.AddWord(Text("later"));
  }
  // Only what was added after the clear is saved.
  EXPECT_EQ(HostFileBytes(kPath), "later\t1\n");
}

TEST_F(SearchHistoryFileTest, TheFileIsCreatedForItsOwnerOnly) {
  { HistoryGet(100, kPath).AddWord(Text("x")); }
  // The file created by the first save lets only its owner read and write it.
  EXPECT_EQ(velora::testing::ModeOf(*ce::MapPath(kPath)), "0600");
}

}  // namespace
