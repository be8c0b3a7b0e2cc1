#include "services/internet/search/web_get.h"

#include "platform/ce/debug_output.h"
#include "platform/ce/text.h"
#include "services/internet/search/escape_url.h"
#include "services/internet/search/search_settings.h"

namespace Velora::Services::google_suggestion {
namespace {

bool IsServerError(uint32_t status) { return status == 500 || status == 502 || status == 503; }

}  // namespace

WebGet::WebGet(Velora::string suggestBase, Velora::string suggest, std::function<uint64_t()> monotonicSeconds)
    : origin_(SuggestOrigin(suggestBase)),
      suggest_(std::move(suggest)),
      monotonicSeconds_(std::move(monotonicSeconds)) {}

bool WebGet::Connected() const {
  std::lock_guard lock(stateMutex_);
  return connected_;
}

void WebGet::ExpectConnection(const IConnection* connection) {
  std::lock_guard lock(stateMutex_);
  expected_ = connection;
  connectionStatus_ = ConnectionStatus::Connecting;
}

void WebGet::ConnectionReport(const IConnection* connection, ConnectionStatus::Value status) {
  std::lock_guard lock(stateMutex_);
  if (connection != expected_) return;
  connectionStatus_ = status;
  connectionSettled_.notify_all();
}

void WebGet::Abandon() {
  std::lock_guard lock(stateMutex_);
  abandoned_ = true;
  connectionSettled_.notify_all();
}

bool WebGet::WaitForConnection() {
  std::unique_lock lock(stateMutex_);
  connectionSettled_.wait(lock, [this] {
    return abandoned_ || connectionStatus_ == ConnectionStatus::Connected ||
           connectionStatus_ == ConnectionStatus::Failed;
  });
  connected_ = !abandoned_ && connectionStatus_ == ConnectionStatus::Connected;
  return connected_;
}

uint32_t WebGet::Failures() {
  std::lock_guard lock(stateMutex_);
  return backOff_.Failures();
}

bool WebGet::StillCurrent(const std::function<bool()>& current, const char16_t* step) {
  if (current()) return true;
  NKDbgPrintfW(u"WebGet::%s, Thread ID Changed! \r\n", step);
  return false;
}

void WebGet::CloseSession() {
  session_.reset();
  std::lock_guard lock(stateMutex_);
  connected_ = false;
}

std::optional<SuggestionReply> WebGet::Download(const Velora::string& text,
                                                boost::intrusive_ptr<IConnection> connection,
                                                const std::function<bool()>& current) {
  OutputDebugStringW(u"WebGet::Download \r\n");
  std::lock_guard download(downloadMutex_);
  if (!StillCurrent(current, u"Download")) return std::nullopt;
  {
    std::lock_guard lock(stateMutex_);
    if (backOff_.Waiting(monotonicSeconds_())) {
      OutputDebugStringW(u"WebGet::Download, server left alone after its errors \r\n");
      return std::nullopt;
    }
  }
  if (connection) {
    if (!WaitForConnection()) return std::nullopt;
    connection_ = connection;
  }
  if (!StillCurrent(current, u"WebRequest")) return std::nullopt;
  if (!session_) {
    OutputDebugStringW(u"InternetOpenW \r\n");
    OutputDebugStringW(u"InternetConnectW \r\n");
    session_ = std::make_unique<net::SyncHttpSession>(origin_, net::SyncHttpTimeouts{});
  }
  const std::u16string path =
      EscapeUrl(suggest_.view(), UrlPart::Address) + EscapeUrl(text.view(), UrlPart::QueryComponent);
  const net::SyncHttpReply reply = session_->Get(ce::Utf16ToUtf8(path), kMaxReply);
  if (reply.error != 0) {
    NKDbgPrintfW(u"!HttpSendRequest, Error: %lu \r\n", reply.error);
    CloseSession();
    return std::nullopt;
  }
  {
    std::lock_guard lock(stateMutex_);
    if (IsServerError(reply.status)) {
      NKDbgPrintfW(u"Google HTTP Status: %u \r\n", reply.status);
      backOff_.ServerError(monotonicSeconds_());
      return std::nullopt;
    }
    backOff_.OtherStatus();
  }
  if (!StillCurrent(current, u"WebRequest")) return std::nullopt;
  OutputDebugStringW(u"WebGet::ParseJSON \r\n");
  SuggestionReply suggestions = ParseSuggestionReply(reply.body);
  if (suggestions.shape == ReplyShape::ErrorFormat) OutputDebugStringW(u"WebGet::ParseJSON, error format!!");
  if (suggestions.shape == ReplyShape::EmptyResult) OutputDebugStringW(u"WebGet::ParseJSON, empty result!!");
  return suggestions;
}

}  // namespace Velora::Services::google_suggestion
