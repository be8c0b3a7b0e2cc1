// The steps of a query's workers as their debug lines tell them: which
// worker a query starts, and how far the download of suggestions comes
// against the loopback server.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "tests/services/internet/search/list_get_fixture.h"

namespace velora::testing {
namespace {

// Three history entries, two of which (rainbow, rain) start with "ra"; an empty query lists all
// three.
constexpr char kStepsHistory[] = "rainbow\t1\nsnow\t2\nrain\t3\n";

// Where the first of `fragments` that is not in `text`, in that order, was
// expected; empty when every one is there in order.
std::string MissingInOrder(const std::u16string& text, const std::vector<std::u16string>& fragments) {
  // Each fragment is searched from the end of the previous match, so the fragments must appear in
  // order and cannot overlap.
  size_t from = 0;
  for (const std::u16string& fragment : fragments) {
    const size_t at = text.find(fragment, from);
    if (at == std::u16string::npos)
      return ce::Utf16ToUtf8(fragment) + " missing in order from\n" + ce::Utf16ToUtf8(text);
    from = at + fragment.size();
  }
  return "";
}

// One query with both switches on: the history part, then the download on
// the same worker, whose last line closes it.
struct DownloadStepsCase {
  const char* name;
  int status;    // the server's answer
  bool refused;  // no server listens at SuggestBase
  // These must appear in this order, though other lines may come between them.
  std::vector<std::u16string> lines;
  // None of these may appear anywhere in the capture.
  std::vector<std::u16string> absent;
};

class ListGetDownloadStepsTest : public ListGetTest, public ::testing::WithParamInterface<DownloadStepsCase> {};

TEST_P(ListGetDownloadStepsTest, WritesTheLineOfEachStepItCameTo) {
  const DownloadStepsCase& c = GetParam();
  // SetUp created \Windows, where the history file is read from.
  WriteHostFileBytes(u"\\Windows\\search_history", kStepsHistory);
  // Starts a server only to learn a free port and destroys it at the end of the block, so nothing
  // listens at the address written into SuggestBase.
  if (c.refused) {
    int port = 0;
    {
      LoopbackHttpServer closed;
      closed.Start();
      port = closed.port();
    }
    SetText(u"SuggestBase", u"http://127.0.0.1:" + ce::Utf8ToUtf16(std::to_string(port)));
  }
  // Every request gets this status, since the server keeps it until it is set again.
  server_.SetStatus(c.status);
  SetSwitches(1, 1);
  // Capture starts before Query, so the lines written while the worker starts are caught too.
  ce::DebugOutputCapture capture(true);
  List().Query(Velora::string(u"ra"));
  // Waits for the worker's closing line rather than for a completion, because the checks below
  // need the whole run written.
  ASSERT_TRUE(
      PumpUntil([&] { return capture.Text().find(u"FilterList2, Finish Download: ") != std::u16string::npos; }));
  EXPECT_EQ(MissingInOrder(capture.Text(), c.lines), "");
  // The worker may have begun before the query wrote how long starting it took.
  EXPECT_NE(capture.Text().find(u"ListGet::Query, Fork Thread: "), std::u16string::npos);
  for (const std::u16string& absent : c.absent) {
    EXPECT_EQ(capture.Text().find(absent), std::u16string::npos) << ce::Utf16ToUtf8(absent);
  }
}

// In ReplyReadWhole the collection holds 5 = 2 history words + 3 server answers. A 503 stops the
// worker after sending, before headers, body and parsing, and a refused connection fails the send
// itself, so that step never finishes.
INSTANTIATE_TEST_SUITE_P(
    Steps, ListGetDownloadStepsTest,
    ::testing::Values(DownloadStepsCase{"ReplyReadWhole",
                                        200,
                                        false,
                                        {u"HistoryGet::FilterList2 \r\n",
                                         u"HistoryGet::FilterList \r\n",
                                         u"HistoryGet::FilterList2, Finish Filter: ",
                                         u"WebGet::Download \r\n",
                                         u"InternetOpenW \r\n",
                                         u"InternetConnectW \r\n",
                                         u"WebGet::WebRequest, Start HttpSendRequest, [C:1, P:1]! \r\n",
                                         u"WebGet::WebRequest, Finish HttpSendRequest, ",
                                         u"WebGet::WebRequest, Finish HttpQueryInfo, ",
                                         u"WebGet::WebRequest, Finish InternetReadFile, ",
                                         u"WebGet::ParseJSON \r\n",
                                         u"WebGet::WebRequest, Finish ParseJSON, ",
                                         u"WebGet::WebRequest, HTTP Complete: ",
                                         u"WebGet::WebRequest, Collection size: 5 \r\n",
                                         u"HistoryGet::FilterList2, Finish Download: "},
                                        {u"Thread ID Changed",
                                         u"Google HTTP Status",
                                         u"!HttpSendRequest",
                                         u"!InternetReadFile",
                                         u"!requesthandle"}},
                      DownloadStepsCase{
                          "ServerErrorLeftUnread",
                          503,
                          false,
                          {u"WebGet::WebRequest, Start HttpSendRequest, [C:1, P:1]! \r\n",
                           u"WebGet::WebRequest, Finish HttpSendRequest, ",
                           u"Google HTTP Status: 503 \r\n",
                           u"HistoryGet::FilterList2, Finish Download: "},
                          {u"Finish HttpQueryInfo", u"Finish InternetReadFile", u"ParseJSON", u"HTTP Complete"}},
                      DownloadStepsCase{"RefusedWhileSending",
                                        200,
                                        true,
                                        {u"InternetOpenW \r\n",
                                         u"InternetConnectW \r\n",
                                         u"WebGet::WebRequest, Start HttpSendRequest, [C:1, P:1]! \r\n",
                                         u"!HttpSendRequest, Error: 12029 \r\n",
                                         u"HistoryGet::FilterList2, Finish Download: "},
                                        {u"Finish HttpSendRequest", u"Finish HttpQueryInfo", u"HTTP Complete"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty query lists recent words without any download, and the history count is all three
// entries.
TEST_F(ListGetTest, AnEmptyQueryListsRecentWordsOnAWorkerOfItsOwn) {
  WriteHostFileBytes(u"\\Windows\\search_history", kStepsHistory);
  SetSwitches(1, 1);
  ce::DebugOutputCapture capture(true);
  List().Query(Velora::string(u""));
  ASSERT_TRUE(PumpUntilCompletions(1));
  EXPECT_EQ(
      MissingInOrder(
          capture.Text(),
          {u"ListGet::Query \r\n", u"HistoryGet::GetRecentList \r\n", u"[HistoryGet] - GetRecentList count = 3\r\n"}),
      "");
  EXPECT_EQ(capture.Text().find(u"WebGet::Download"), std::u16string::npos);
  EXPECT_EQ(List().GetHistoryCount(), 3);
}

// Suggestions only; the first download's collection line is awaited too, so the second query
// starts after the first worker has finished.
TEST_F(ListGetTest, TheSessionIsOpenedOnceAndKeptForTheNextRequest) {
  SetSwitches(0, 1);
  ce::DebugOutputCapture capture(true);
  List().Query(Velora::string(u"a"));
  ASSERT_TRUE(PumpUntilCompletions(1));
  ASSERT_TRUE(PumpUntil([&] { return capture.Text().find(u"Collection size: 3") != std::u16string::npos; }));
  List().Query(Velora::string(u"b"));
  ASSERT_TRUE(
      PumpUntil([&] { return capture.Text().find(u"[C:2, P:2]") != std::u16string::npos && completions_ >= 2; }));
  const std::u16string text = capture.Text();
  const size_t first = text.find(u"InternetOpenW \r\n");
  ASSERT_NE(first, std::u16string::npos);
  // InternetOpenW appears once across both requests, so the second request reuses the open
  // session.
  EXPECT_EQ(text.find(u"InternetOpenW \r\n", first + 1), std::u16string::npos);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"b one", "b two", "b three"}));
}

TEST_F(ListGetTest, AWorkerWhoseQueryWasReplacedWhileSendingStopsThere) {
  SetSwitches(0, 1);
  // The server keeps the "slow" request waiting until Release.
  server_.Hold("slow");
  ce::DebugOutputCapture capture(true);
  List().Query(Velora::string(u"slow"));
  // Waits until the server has the slow request, so the next query replaces it while it is still
  // sending.
  ASSERT_TRUE(PumpUntilRequests(1));
  List().Query(Velora::string(u"fast"));
  // Released only after the replacement, so the slow worker finds its query replaced once its send
  // returns.
  server_.Release();
  // Only the replacing query completes; the slow worker stops without completing.
  ASSERT_TRUE(PumpUntilCompletions(1));
  EXPECT_EQ(MissingInOrder(capture.Text(),
                           {u"WebGet::WebRequest, Start HttpSendRequest, [C:1, P:1]! \r\n",
                            u"WebGet::WebRequest, Finish HttpSendRequest, ",
                            u"WebGet::WebRequest, Thread ID Changed, [C:2, P:1]! \r\n",
                            u"WebGet::WebRequest, Start HttpSendRequest, [C:2, P:2]! \r\n"}),
            "");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"fast one", "fast two", "fast three"}));
}

// A session that cannot be opened is tried again on a new data connection,
// three times at most.
struct SessionRetryCase {
  const char* name;
  // The session opener returns null this many times before it opens a real session.
  int refusals;  // the session cannot be opened this many times first
  // The connection attempts the FakeConnectionManager should have seen.
  size_t connections;
  // The history part completes too, so a successful download makes two completions.
  int completions;  // with the history part's
  std::vector<std::u16string> lines;
  std::vector<std::u16string> absent;
};

class ListGetSessionRetryTest : public ListGetTest, public ::testing::WithParamInterface<SessionRetryCase> {
 public:
  void CountCompletion() { ++completions_; }
};

TEST_P(ListGetSessionRetryTest, OpensOnANewConnectionOrGivesUp) {
  const SessionRetryCase& c = GetParam();
  WriteHostFileBytes(u"\\Windows\\search_history", kStepsHistory);
  SetSwitches(1, 1);
  // Shared and atomic because the opener is copied into the list and called from its worker
  // thread.
  auto refusalsLeft = std::make_shared<std::atomic<int>>(c.refusals);
  // The list is built here with a session opener as the third option, so List() below returns this
  // list instead of building its own.
  list_ = std::make_unique<ListGet>(ListGet::Options{[this] { return now_.load(); },
                                                     connections_,
                                                     [refusalsLeft](const std::string& origin) {
                                                       // fetch_sub returns the value before the decrement:
                                                       // with 3 refusals the calls see 3, 2, 1 and get
                                                       // null, and the fourth sees 0 and opens.
                                                       return refusalsLeft->fetch_sub(1) > 0
                                                                  ? nullptr
                                                                  : net::SyncHttpSession::Open(origin, {});
                                                     }});
  // The cast picks this class's CountCompletion for the connection; it raises the same counter as
  // Completed.
  list_->OnComplete.Connect(static_cast<ListGetSessionRetryTest*>(this), &ListGetSessionRetryTest::CountCompletion);
  ce::DebugOutputCapture capture(true);
  List().Query(Velora::string(u"ra"));
  ASSERT_TRUE(
      PumpUntil([&] { return capture.Text().find(u"FilterList2, Finish Download: ") != std::u16string::npos; }));
  ASSERT_TRUE(PumpUntilCompletions(c.completions));
  // Runs whatever is still queued, so any extra completion shows up in the exact count below.
  loop_->PumpWaiting();
  EXPECT_EQ(completions_, c.completions);
  EXPECT_EQ(connections_->Attempts().size(), c.connections);
  EXPECT_EQ(MissingInOrder(capture.Text(), c.lines), "");
  for (const std::u16string& absent : c.absent) {
    EXPECT_EQ(capture.Text().find(absent), std::u16string::npos) << ce::Utf16ToUtf8(absent);
  }
}

// Each refusal costs a new connection: 0 refusals give 1 attempt and 1 gives 2, with retry 0
// logged. With 3 refusals there are 4 attempts and retries 0 to 2 are logged. With 4 refusals the
// worker gives up after retry 2 without connecting or sending, so only the history part completes.
INSTANTIATE_TEST_SUITE_P(
    Retries, ListGetSessionRetryTest,
    ::testing::Values(SessionRetryCase{"OpenedAtOnce",
                                       0,
                                       1,
                                       2,
                                       {u"InternetOpenW \r\n", u"InternetConnectW \r\n", u"Collection size: 5 \r\n"},
                                       {u"retry build connection"}},
                      SessionRetryCase{"OpenedOnTheFirstRetry",
                                       1,
                                       2,
                                       2,
                                       {u"InternetOpenW \r\n",
                                        u"!wininethandle, retry build connection: 0 \r\n",
                                        u"InternetConnectW \r\n",
                                        u"Collection size: 5 \r\n"},
                                       {u"retry build connection: 1", u"retry build connection failed"}},
                      SessionRetryCase{"OpenedOnTheLastRetry",
                                       3,
                                       4,
                                       2,
                                       {u"!wininethandle, retry build connection: 0 \r\n",
                                        u"!wininethandle, retry build connection: 1 \r\n",
                                        u"!wininethandle, retry build connection: 2 \r\n",
                                        u"InternetConnectW \r\n",
                                        u"Collection size: 5 \r\n"},
                                       {u"retry build connection failed"}},
                      SessionRetryCase{"NeverOpened",
                                       4,
                                       4,
                                       1,
                                       {u"!wininethandle, retry build connection: 2 \r\n",
                                        u"retry build connection failed \r\n",
                                        u"HistoryGet::FilterList2, Finish Download: "},
                                       {u"retry build connection: 3", u"InternetConnectW", u"Start HttpSendRequest"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velora::testing
