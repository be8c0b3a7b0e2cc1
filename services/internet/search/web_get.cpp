/*
 * Runs the suggestion download on worker threads. Download lets one worker through at a time on
 * downloadMutex_, checks that its request is current and that the back-off allows a call, then
 * waits for the data connection the UI thread hands over through ExpectConnection and
 * ConnectionReport. WebRequest then reuses or opens the session, sends one GET and hands the
 * parsed suggestions to the owner. stateMutex_ guards what the UI thread touches, and the session
 * and held connection are touched only under downloadMutex_. CurrentRequest is re-checked between
 * steps so that a newer request ends older work.
 */
#include "services/internet/search/web_get.h"

#include <string>
#include <utility>

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "services/internet/search/escape_url.h"
#include "services/internet/search/search_settings.h"
#include "services/internet/search/suggestion_reply.h"

namespace Velora::Services::google_suggestion {
namespace {

// The milliseconds since `start` on the tick count, as the lines give them.
int32_t Since(DWORD start) { return static_cast<int32_t>(GetTickCount() - start); }

}  // namespace

WebGet::WebGet(std::shared_ptr<ISearchOwner> owner, Velora::string suggestBase, Velora::string suggest,
               std::function<uint64_t()> monotonicSeconds, SessionOpener openSession)
    : owner_(std::move(owner)),
      origin_(SuggestOrigin(suggestBase)),
      suggest_(std::move(suggest)),
      monotonicSeconds_(std::move(monotonicSeconds)),
      openSession_(std::move(openSession)) {}

bool WebGet::Connected() const {
  std::lock_guard lock(stateMutex_);
  return connected_;
}

void WebGet::ExpectConnection(boost::intrusive_ptr<IConnection> connection) {
  // Declared before the lock, so that the replaced connection goes after it.
  boost::intrusive_ptr<IConnection> replaced;
  std::lock_guard lock(stateMutex_);
  replaced = std::exchange(expected_, std::move(connection));
  connectionStatus_ = ConnectionStatus::Connecting;
}

void WebGet::ConnectionReport(const IConnection* connection, ConnectionStatus::Value status) {
  std::lock_guard lock(stateMutex_);
  // A report for any connection other than the one last expected is dropped, so a late Failed from
  // a replaced connection cannot settle the wait.
  if (connection != expected_.get()) return;
  connectionStatus_ = status;
  connectionSettled_.notify_all();
}

void WebGet::Abandon() {
  std::lock_guard lock(stateMutex_);
  // AwaitConnection's predicate accepts abandoned_ on its own, so this wakes a waiting worker
  // whatever the connection status.
  abandoned_ = true;
  connectionSettled_.notify_all();
}

// A connection that an earlier worker waited for and lost leaves nothing
// to wait for: the next query asks for another.
bool WebGet::WaitForConnection() {
  // Declared before the lock, so anything AwaitConnection lets go is dropped after the lock is
  // released.
  boost::intrusive_ptr<IConnection> released;
  std::unique_lock lock(stateMutex_);
  // When no connection has been asked for, there is nothing to wait on and Download gives up at
  // once.
  if (!expected_) return false;
  return AwaitConnection(lock, released);
}

void WebGet::Reconnect() {
  boost::intrusive_ptr<IConnection> released;
  {
    std::lock_guard lock(stateMutex_);
    // The old expected connection is taken out under the lock but dropped just below, outside it,
    // for the reason given with stateMutex_.
    released = std::move(expected_);
    connectionStatus_ = ConnectionStatus::Connecting;
  }
  released.reset();
  // Called with no lock held, because the owner's request comes back through ExpectConnection,
  // which takes stateMutex_.
  owner_->Reconnect();
  std::unique_lock lock(stateMutex_);
  // The result is not checked here. OpenSession tries to open a session either way.
  AwaitConnection(lock, released);
}

bool WebGet::AwaitConnection(std::unique_lock<std::mutex>& lock, boost::intrusive_ptr<IConnection>& released) {
  VELORA_ASSERT(lock.owns_lock());
  // Connecting keeps the worker waiting. Connected or Failed ends the wait only while a connection
  // is expected, and Abandon ends it whatever the status.
  connectionSettled_.wait(lock, [this] {
    return abandoned_ || (expected_ && (connectionStatus_ == ConnectionStatus::Connected ||
                                        connectionStatus_ == ConnectionStatus::Failed));
  });
  connected_ = !abandoned_ && connectionStatus_ == ConnectionStatus::Connected;
  if (connected_) {
    // On success the expected connection becomes the held one and also stays expected. With
    // connection_ A and expected_ B connected, connection_ becomes B and A goes to released.
    released = std::exchange(connection_, expected_);
  } else {
    // On failure or abandonment the expected connection is cleared, so WaitForConnection returns
    // false at once until the UI thread asks for another.
    released = std::move(expected_);
  }
  return connected_;
}

uint32_t WebGet::Failures() {
  std::lock_guard lock(stateMutex_);
  return backOff_.Failures();
}

bool WebGet::StillCurrent(uint32_t n) {
  const uint32_t current = owner_->CurrentRequest();
  if (current == n) return true;
  NKDbgPrintfW(u"WebGet::WebRequest, Thread ID Changed, [C:%d, P:%d]! \r\n",
               static_cast<int32_t>(current),
               static_cast<int32_t>(n));
  return false;
}

bool WebGet::ServerError(uint32_t status) {
  std::lock_guard lock(stateMutex_);
  // Only 500, 502 and 503 count as server errors. Any other status, 200 included, goes to the
  // back-off as OtherStatus, and the body is then read.
  if (status != 500 && status != 502 && status != 503) {
    backOff_.OtherStatus();
    return false;
  }
  NKDbgPrintfW(u"Google HTTP Status: %s \r\n", ce::Utf8ToUtf16(std::to_string(status)));
  backOff_.ServerError(monotonicSeconds_());
  return true;
}

void WebGet::CloseSession() {
  // The session is dropped before stateMutex_ is taken, since only connected_ needs the lock. The
  // next Download then waits for a connection again.
  session_.reset();
  std::lock_guard lock(stateMutex_);
  connected_ = false;
}

void WebGet::Download(uint32_t n) {
  OutputDebugStringW(u"WebGet::Download \r\n");
  // Held to the end, so a second worker blocks here until the first is done and then re-checks its
  // own request.
  std::lock_guard download(downloadMutex_);
  if (owner_->CurrentRequest() != n) {
    OutputDebugStringW(u"WebGet::Download, Thread ID Changed! \r\n");
    return;
  }
  {
    std::lock_guard lock(stateMutex_);
    // While the back-off says to wait, the request ends without touching the network.
    if (backOff_.Waiting(monotonicSeconds_())) {
      OutputDebugStringW(u"WebGet::Download, server left alone after its errors \r\n");
      return;
    }
  }
  // A connection already reported up is reused. Otherwise the worker waits for the one the UI
  // thread asked for.
  if (!Connected() && !WaitForConnection()) return;
  WebRequest(n);
}

// The session is both handles: it names the server, and its connection is
// made as its first request is sent.
bool WebGet::OpenSession(uint32_t n) {
  OutputDebugStringW(u"InternetOpenW \r\n");
  session_ = openSession_(origin_);
  if (!StillCurrent(n)) return false;
  // Up to kOpenRetries more tries, each on a fresh data connection, so at most 4 openings in all.
  // A stale request after any opening stops without retrying.
  for (int32_t attempt = 0; !session_ && attempt < kOpenRetries; ++attempt) {
    NKDbgPrintfW(u"!wininethandle, retry build connection: %d \r\n", attempt);
    CloseSession();
    Reconnect();
    session_ = openSession_(origin_);
    if (!StillCurrent(n)) return false;
  }
  if (!session_) {
    OutputDebugStringW(u"retry build connection failed \r\n");
    CloseSession();
    return false;
  }
  OutputDebugStringW(u"InternetConnectW \r\n");
  return true;
}

void WebGet::WebRequest(uint32_t n) {
  const DWORD start = GetTickCount();
  if (!StillCurrent(n)) return;
  // A session kept from an earlier request is reused. Only the first request, or one after a
  // failure closed the session, opens a new one.
  if (!session_ && !OpenSession(n)) return;
  // The configured path is escaped as an address and the typed text as a query component, and the
  // text is appended after the path.
  const std::u16string path =
      EscapeUrl(suggest_.view(), UrlPart::Address) + EscapeUrl(owner_->QueryText().view(), UrlPart::QueryComponent);
  if (!StillCurrent(n)) return;
  NKDbgPrintfW(u"WebGet::WebRequest, Start HttpSendRequest, [C:%d, P:%d]! \r\n",
               static_cast<int32_t>(owner_->CurrentRequest()),
               static_cast<int32_t>(n));
  const DWORD sending = GetTickCount();
  // The callback runs once the status is known and answers whether to read the body, at most
  // kMaxReply bytes. A false answer shows up as reply.stopped.
  const net::SyncHttpReply reply = session_->Get(ce::Utf16ToUtf8(path), kMaxReply, [&](uint32_t status) {
    NKDbgPrintfW(u"WebGet::WebRequest, Finish HttpSendRequest, %d \r\n", Since(sending));
    if (!StillCurrent(n) || ServerError(status)) return false;
    NKDbgPrintfW(u"WebGet::WebRequest, Finish HttpQueryInfo, %d \r\n", Since(start));
    return StillCurrent(n);
  });
  // Any transport error closes the session, so the next request opens a new one.
  if (reply.error != 0) {
    if (reply.reached == net::SyncHttpStep::Open) {
      NKDbgPrintfW(u"!requesthandle, Error: %lu \r\n", reply.error);
    } else if (reply.reached == net::SyncHttpStep::Send) {
      NKDbgPrintfW(u"!HttpSendRequest, Error: %lu \r\n", reply.error);
    } else {
      OutputDebugStringW(u"!InternetReadFile \r\n");
    }
    CloseSession();
    return;
  }
  // A stale request or a server error, said where it was found; the
  // session stays for the next request.
  if (reply.stopped) return;
  NKDbgPrintfW(u"WebGet::WebRequest, Finish InternetReadFile, %d \r\n", Since(start));
  std::optional<std::vector<Velora::string>> suggestions = ParseJSON(n, reply.body);
  NKDbgPrintfW(u"WebGet::WebRequest, Finish ParseJSON, %d \r\n", Since(start));
  // ParseJSON's nullopt means the request went stale while the texts were taken. The second test
  // catches a request that went stale after parsing.
  if (!suggestions || owner_->CurrentRequest() != n) {
    OutputDebugStringW(u"WebGet::WebRequest, Thread ID Changed! \r\n");
    return;
  }
  // The count returned is used only for the log line.
  const size_t listed = owner_->Complete(n, ListPart::Suggestions, std::move(*suggestions));
  NKDbgPrintfW(u"WebGet::WebRequest, HTTP Complete: %lu \r\n", start);
  NKDbgPrintfW(u"WebGet::WebRequest, Collection size: %d \r\n", static_cast<int32_t>(listed));
}

std::optional<std::vector<Velora::string>> WebGet::ParseJSON(uint32_t n, std::string_view reply) {
  OutputDebugStringW(u"WebGet::ParseJSON \r\n");
  SuggestionReply parsed = ParseSuggestionReply(reply);
  std::vector<Velora::string> suggestions;
  // An ErrorFormat or EmptyResult reply gives an empty list rather than nullopt, so the owner
  // still gets an empty suggestions part and its OnComplete fires.
  if (parsed.shape == ReplyShape::ErrorFormat) {
    OutputDebugStringW(u"WebGet::ParseJSON, error format!!");
    return suggestions;
  }
  if (parsed.shape == ReplyShape::EmptyResult) {
    OutputDebugStringW(u"WebGet::ParseJSON, empty result!!");
    return suggestions;
  }
  for (Velora::string& text : parsed.texts) {
    // Tested before each text is taken, so a request that goes stale partway through the list
    // hands over nothing at all.
    if (owner_->CurrentRequest() != n) {
      OutputDebugStringW(u"WebGet::ParseJSON, Thread ID Changed! \r\n");
      return std::nullopt;
    }
    suggestions.push_back(std::move(text));
  }
  return suggestions;
}

}  // namespace Velora::Services::google_suggestion
