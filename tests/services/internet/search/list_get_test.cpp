/*
 * Drives the search list through its fixture from end to end. Two switches turn history and
 * suggestions on or off. A fake suggestion server can hold, fail or shape its replies, and a fake
 * connection manager can hold or fail connections. Each test sets the switches, queries, and pumps
 * until a count of completions or requests is reached. It then compares the listed words, the part
 * counts, the queries the server saw and the browse command that GoogleSearch builds. Some tests
 * end the list object while its worker still waits, and check that the worker saves the history
 * file and adds no completion.
 */
#include "services/internet/search/list_get.h"

#include <gtest/gtest.h>

#include "platform/net/destinations.h"
#include "tests/services/internet/search/list_get_fixture.h"

namespace velora::testing {
namespace {

// Each line is a word, a tab and a use count, so ranked by count the recent list is rain (3), snow
// (2), rainbow (1).
constexpr char kHistory[] = "rainbow\t1\nrain\t3\nsnow\t2\n";

// One query under each setting of the two switches, against a history of
// three words and a server that suggests three.
struct SwitchCase {
  const char* name;
  // history and suggest are the two switches, in the order SetSwitches takes them. completions is
  // how many completions the query brings, and 0 means none at all.
  DWORD history;
  DWORD suggest;
  std::u16string text;
  int completions;
  // listed and the two counts are checked only when completions is nonzero; queried is what the
  // server saw, in order.
  std::vector<std::string> listed;
  int32_t historyCount;
  int32_t suggestionCount;
  std::vector<std::string> queried;
};

class ListGetSwitchTest : public ListGetTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ListGetSwitchTest, ListsWhatTheSwitchesAllow) {
  const SwitchCase& c = GetParam();
  WriteHostFileBytes(u"\\Windows\\search_history", kHistory);
  SetSwitches(c.history, c.suggest);
  List().Query(Velora::string(c.text.c_str()));
  if (c.completions == 0) {
    // A query that completes is the sentinel: one started by the first
    // would have come before its completion.
    SetSwitches(1, 0);
    List().Query(Velora::string(u"sn"));
    ASSERT_TRUE(PumpUntilCompletions(1));
    EXPECT_EQ(Listed(), std::vector<std::string>{"snow"});
  } else {
    ASSERT_TRUE(PumpUntilCompletions(c.completions));
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(List().GetHistoryCount(), c.historyCount);
    EXPECT_EQ(List().GetSuggestionCount(), c.suggestionCount);
  }
  // In the zero case a total of one is the sentinel's own completion, so the first query added
  // nothing; otherwise the exact count shows no part came twice.
  EXPECT_EQ(completions_, std::max(c.completions, 1));
  EXPECT_EQ(server_.Queries(), c.queried);
}

// An empty text lists the whole history by count and asks no server. Both switches off starts
// nothing. History alone matches "RA" ignoring case. With both on, the history part completes
// first and the server's three suggestions follow, for two completions.
INSTANTIATE_TEST_SUITE_P(
    Switches, ListGetSwitchTest,
    ::testing::Values(
        SwitchCase{"EmptyListsRecentEvenWithHistoryOff", 0, 1, u"", 1, {"rain", "snow", "rainbow"}, 3, 0, {}},
        SwitchCase{"BothOffStartsNothing", 0, 0, u"ra", 0, {}, 0, 0, {}},
        SwitchCase{"HistoryOnly", 1, 0, u"RA", 1, {"rain", "rainbow"}, 2, 0, {}},
        SwitchCase{"SuggestOnly", 0, 1, u"ra", 1, {"ra one", "ra two", "ra three"}, 0, 3, {"ra"}},
        SwitchCase{"BothHistoryThenSuggestions",
                   1,
                   1,
                   u"ra",
                   2,
                   {"rain", "rainbow", "ra one", "ra two", "ra three"},
                   2,
                   3,
                   {"ra"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListGetTest, TypedTextIsOneParameterOfTheRequest) {
  SetSwitches(0, 1);
  // The text carries &, =, +, ?, # and a non-ASCII letter. The server must get it back as the same
  // UTF-8 and count only two parameters, so none of these characters split the request.
  const std::u16string typed = u"a&client=x=y+z?w#v \u00e9";
  List().Query(Velora::string(typed.c_str()));
  ASSERT_TRUE(PumpUntilCompletions(1));
  EXPECT_EQ(server_.Queries(), std::vector<std::string>{ce::Utf16ToUtf8(typed)});
  EXPECT_EQ(server_.ParameterCounts(), std::vector<size_t>{2});
}

// The held "slow" request reaches the server, then "fast" replaces it. Once released, the slow
// worker finds its request stale and adds nothing, even though the server answered both.
TEST_F(ListGetTest, StaleWorkerOnASlowServerAddsNothing) {
  SetSwitches(0, 1);
  server_.Hold("slow");
  List().Query(Velora::string(u"slow"));
  ASSERT_TRUE(PumpUntilRequests(1));
  List().Query(Velora::string(u"fast"));
  server_.Release();
  ASSERT_TRUE(PumpUntilCompletions(1));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"fast one", "fast two", "fast three"}));
  EXPECT_EQ(completions_, 1);
  EXPECT_EQ(server_.Queries(), (std::vector<std::string>{"slow", "fast"}));
}

TEST_F(ListGetTest, ObjectGoneWhileItsWorkerWaitsIsLeftAlone) {
  SetSwitches(1, 1);
  server_.Hold("slow");
  // With history on, this records "kept"; index -1 marks typed text rather than a chosen row.
  List().GoogleSearch(Velora::string(u"kept"), -1);
  List().Query(Velora::string(u"slow"));
  ASSERT_TRUE(PumpUntilRequests(1));
  // The history part came while the download waited.
  ASSERT_TRUE(PumpUntilCompletions(1));
  list_.reset();
  server_.Release();
  // The worker, the last to hold the history, saves it as it lets go.
  ASSERT_TRUE(PumpUntil([] { return HostFileBytes(u"\\Windows\\search_history") == "kept\t1\n"; }));
  // A single pump with no wait lets any late completion from the released worker arrive before the
  // count is read.
  PumpUntil([] { return false; }, std::chrono::milliseconds(0));
  EXPECT_EQ(completions_, 1);
}

TEST_F(ListGetTest, ObjectGoneWhileItsWorkerWaitsForAConnectionIsLeftAlone) {
  SetSwitches(1, 1);
  // Held connections keep the worker waiting before it sends any request.
  connections_->Hold();
  List().GoogleSearch(Velora::string(u"kept"), -1);
  List().Query(Velora::string(u"x"));
  ASSERT_TRUE(connections_->WaitForAttempts(1));
  ASSERT_TRUE(PumpUntilCompletions(1));
  list_.reset();
  connections_->Unhold();
  // The worker gives up the connection it would never hear of, and saves
  // the history as it lets go.
  ASSERT_TRUE(PumpUntil([] { return HostFileBytes(u"\\Windows\\search_history") == "kept\t1\n"; }));
  EXPECT_TRUE(server_.Queries().empty());
}

TEST_F(ListGetTest, FailedConnectionAddsNoSuggestionsAndTheNextQueryAsksAgain) {
  SetSwitches(0, 1);
  // Every destination fails once, then connects.
  const FakeConnectionManager::Outcome failed{false, net::kStatusConnectionFailed, false};
  for (const net::Destination& destination : net::kDestinations) {
    connections_->Script(std::u16string(destination.identifier), {failed, {}});
  }
  ce::DebugOutputCapture capture(true);
  List().Query(Velora::string(u"x"));
  // The first query tries every destination once and all fail; waiting for the download's log line
  // lets that worker finish before the next query.
  ASSERT_TRUE(connections_->WaitForAttempts(net::kDestinations.size()));
  ASSERT_TRUE(PumpUntil([&] { return capture.Text().find(u"WebGet::Download") != std::u16string::npos; }));
  List().Query(Velora::string(u"y"));
  ASSERT_TRUE(PumpUntilCompletions(1));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"y one", "y two", "y three"}));
  // Only "y" reached the server, so the failed "x" added nothing and "y" got a new connection.
  EXPECT_EQ(server_.Queries(), std::vector<std::string>{"y"});
}

TEST_F(ListGetTest, ServerErrorsRestTheServerUntilAGoodReply) {
  SetSwitches(0, 1);
  server_.SetStatus(503);
  ce::DebugOutputCapture capture(true);
  // Counts the logged 503 lines by searching again one past each match.
  const auto errorsCounted = [&] {
    const std::u16string text = capture.Text();
    const std::u16string_view error = u"Google HTTP Status: 503";
    size_t counted = 0;
    for (size_t at = text.find(error); at != std::u16string::npos; at = text.find(error, at + 1)) ++counted;
    return counted;
  };
  // The worker counts an error once it has read the reply, after the server
  // took the request, and a worker whose query was replaced before then
  // counts nothing: the next query waits until this one's error is counted,
  // and the clock moves on only after the third.
  for (size_t i = 1; i <= 3; ++i) {
    List().Query(Velora::string(u"a"));
    ASSERT_TRUE(PumpUntilRequests(i));
    ASSERT_TRUE(PumpUntil([&] { return errorsCounted() == i; }));
  }
  // While the server is failing, a typed search marks its address aq=o.
  List().GoogleSearch(Velora::string(u"x"), -1);
  EXPECT_EQ(LastBrowse(), "launch OperaL.exe https://s.invalid/m/search?v=1.0&q=x&aq=o");

  // 599 after the third error the server still rests, so "b" is only logged as left alone and
  // never sent.
  now_ += 599;
  List().Query(Velora::string(u"b"));
  ASSERT_TRUE(PumpUntil([&] { return capture.Text().find(u"server left alone") != std::u16string::npos; }));

  server_.SetStatus(200);
  // One more reaches the end of the rest, so "c" is sent and answered. The good reply clears the
  // failures, so the next typed search gets aq=f with oq naming "c".
  now_ += 1;
  List().Query(Velora::string(u"c"));
  ASSERT_TRUE(PumpUntilCompletions(1));
  EXPECT_EQ(server_.Queries(), (std::vector<std::string>{"a", "a", "a", "c"}));
  EXPECT_EQ(completions_, 1);
  List().GoogleSearch(Velora::string(u"x"), -1);
  EXPECT_EQ(LastBrowse(), "launch OperaL.exe https://s.invalid/m/search?v=1.0&q=x&aq=f&oq=c");
}

// Replies the server gives for one query, and what the list then holds.
struct ReplyCase {
  const char* name;
  std::string body;
  std::vector<std::string> listed;
  // A line the debug output must contain, or null when no line is checked.
  const char16_t* logged;
};

class ListGetReplyTest : public ListGetTest, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ListGetReplyTest, CompletesWithWhatTheReplyHeld) {
  SetSwitches(0, 1);
  server_.SetBody("q", GetParam().body);
  ce::DebugOutputCapture capture(true);
  List().Query(Velora::string(u"q"));
  ASSERT_TRUE(PumpUntilCompletions(1));
  EXPECT_EQ(Listed(), GetParam().listed);
  EXPECT_EQ(List().GetSuggestionCount(), static_cast<int32_t>(GetParam().listed.size()));
  if (GetParam().logged != nullptr) {
    EXPECT_NE(capture.Text().find(GetParam().logged), std::u16string::npos);
  }
}

// Three suggestions whose third is cut by the 2047-byte read.
std::string CutInTheThird() {
  // This opening is 24 bytes, so 2023 'x's bring the body to exactly 2047 and the closing quote
  // and brackets fall past the read.
  std::string body = "[\"q\",[[\"one\"],[\"two\"],[\"";
  body += std::string(2047 - body.size(), 'x') + "\"]]]";
  return body;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ListGetReplyTest,
    ::testing::Values(ReplyCase{"Three", R"(["q",[["a"],["b"],["c"]]])", {"a", "b", "c"}, nullptr},
                      ReplyCase{"Malformed", "<html>oops</html>", {}, u"WebGet::ParseJSON, error format!!"},
                      ReplyCase{"EmptyArray", "[]", {}, u"WebGet::ParseJSON, error format!!"},
                      ReplyCase{"EmptyList", R"(["q",[]])", {}, u"WebGet::ParseJSON, empty result!!"},
                      ReplyCase{"CutAt2047", CutInTheThird(), {"one", "two"}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The addresses may name "&" as "_amp_", in any case.
struct AmpersandCase {
  const char* name;
  std::u16string suggest;
  std::u16string page;
};

class ListGetAmpersandTest : public ListGetTest, public ::testing::WithParamInterface<AmpersandCase> {};

TEST_P(ListGetAmpersandTest, GivesTheSameAddresses) {
  // Both addresses come from settings. Each case spells the separators differently, yet all must
  // give the same target and browse command.
  SetText(u"Suggest", GetParam().suggest);
  SetText(u"GoogleSearch", GetParam().page);
  SetSwitches(0, 1);
  List().Query(Velora::string(u"w"));
  ASSERT_TRUE(PumpUntilCompletions(1));
  EXPECT_EQ(server_.Targets(), std::vector<std::string>{"/suggest?client=velora&hl=en&q=w"});
  // With history off, index 1 is the second of the three suggestions, so aq=1, and oq carries the
  // last query "w".
  List().GoogleSearch(Velora::string(u"w two"), 1);
  EXPECT_EQ(LastBrowse(), "launch OperaL.exe https://s.invalid/m/search?a=1&v=1.0&q=w%20two&aq=1&oq=w");
}

INSTANTIATE_TEST_SUITE_P(Settings, ListGetAmpersandTest,
                         ::testing::Values(AmpersandCase{"Ampersands",
                                                         u"/suggest?client=velora&hl=en&q=",
                                                         u"https://s.invalid/m/search?a=1&v=1.0"},
                                           AmpersandCase{"AmpWords",
                                                         u"/suggest?client=velora_amp_hl=en_amp_q=",
                                                         u"https://s.invalid/m/search?a=1_amp_v=1.0"},
                                           AmpersandCase{"AmpWordsAnyCase",
                                                         u"/suggest?client=velora_AMP_hl=en_Amp_q=",
                                                         u"https://s.invalid/m/search?a=1_aMp_v=1.0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListGetTest, SearchOfATypedTextIsRecordedAndHasHistory) {
  SetSwitches(1, 0);
  EXPECT_FALSE(List().HasHistory());
  // Leading spaces and a trailing tab are trimmed; with suggestions off the address gets aq=x.
  List().GoogleSearch(Velora::string(u"  weather\t"), -1);
  EXPECT_EQ(LastBrowse(), "launch OperaL.exe https://s.invalid/m/search?v=1.0&q=weather&aq=x");
  EXPECT_TRUE(List().HasHistory());
  List().ClearFile();
  EXPECT_FALSE(List().HasHistory());
}

TEST_F(ListGetTest, HistoryOffRecordsNothingButListsTheFile) {
  WriteHostFileBytes(u"\\Windows\\search_history", kHistory);
  SetSwitches(0, 0);
  List().GoogleSearch(Velora::string(u"new"), -1);
  List().Query(Velora::string(u""));
  ASSERT_TRUE(PumpUntilCompletions(1));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"rain", "snow", "rainbow"}));
  // HasHistory stays false even though the empty query listed the file's three words.
  EXPECT_FALSE(List().HasHistory());
  list_.reset();
  // Ending the list leaves the file byte for byte as it was written.
  EXPECT_EQ(HostFileBytes(u"\\Windows\\search_history"), kHistory);
}

}  // namespace
}  // namespace velora::testing
