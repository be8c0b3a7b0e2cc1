/*
 * Runs each bootstrap request through a chain of callbacks. SubmitRequest admits a record into the
 * list, where it waits its turn for its server, then for a data connection, then opens its
 * transport handles and sends. Transport notifications come back through the relay to
 * HandleNotification, which reports progress or, on completion, reads the headers and then the
 * body in chunks into the caller's stream, inflating it when needed. Every completed or failed
 * ending goes through EndRequest, which removes the record, reports it, tells the connection
 * manager the result and starts the server's next request. Records are found again by id or
 * transport handle, so callbacks that arrive after removal are dropped.
 */
#include "operators/corrak/corrak_http_client.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/dispatch/ui_thread.h"
#include "operators/corrak/corrak_request_state.h"
#include "platform/ce/text.h"
#include "platform/ce/velora_assert.h"
#include "services/net/http/notification_relay.h"
#include "services/net/http/request_headers.h"
#include "services/net/http/response_header_reader.h"
#include "services/net/http/server_port.h"
#include "services/net/http/transport_handles.h"

namespace Velora::Services::HTTP {
namespace {

// Base flags of every request; DispatchRequest adds the no-cookies flag only when the request asks
// not to send them.
constexpr uint32_t kFlagsWithCookies = net::kFlagNoCacheWrite | net::kFlagNoUi;

boost::intrusive_ptr<CCorrakHTTPClient>& Slot() {
  static boost::intrusive_ptr<CCorrakHTTPClient> slot;
  return slot;
}

// Only these two encodings start the decoder, compared without regard to case; "deflate" and any
// other value are written to the stream as received.
bool IsInflated(const Velora::string& encoding) {
  return encoding.caselessEqual(Velora::string(u"gzip")) == 1 || encoding.caselessEqual(Velora::string(u"zlib")) == 1;
}

}  // namespace

// Made lazily; after ReleaseInstance the next call makes a fresh client whose ids start again from
// 1.
boost::intrusive_ptr<CCorrakHTTPClient> CCorrakHTTPClient::Instance() {
  VELORA_ASSERT(OnUiThread());
  boost::intrusive_ptr<CCorrakHTTPClient>& slot = Slot();
  if (!slot) slot = new CCorrakHTTPClient(net::ProcessHttpTransport(), std::make_unique<ConnectionManager>());
  return slot;
}

// Cancelling before the reference is dropped stops every request even when a holder keeps the
// object alive.
void CCorrakHTTPClient::ReleaseInstance() {
  boost::intrusive_ptr<CCorrakHTTPClient>& slot = Slot();
  if (!slot) return;
  slot->CancelAll();
  slot.reset();
}

// The relay receives only the five transport notifications listed and forwards each to
// HandleNotification.
CCorrakHTTPClient::CCorrakHTTPClient(net::HttpTransport& transport, std::unique_ptr<IConnectionManager> manager)
    : transport_(transport),
      manager_(std::move(manager)),
      relay_(std::make_shared<NotificationRelay>(
          [this](net::HttpHandle handle, uint32_t notification, net::AsyncResult result,
                 const std::vector<uint8_t>& information) {
            HandleNotification(handle, notification, result, information);
          },
          std::vector<uint32_t>{net::kNotifyConnectingToServer,
                                net::kNotifyConnectedToServer,
                                net::kNotifySendingRequest,
                                net::kNotifyRequestComplete,
                                net::kNotifyRedirect})) {}

// The relay is detached before CancelAll closes the handles, so it no longer forwards to this
// object.
CCorrakHTTPClient::~CCorrakHTTPClient() {
  relay_->Detach();
  CancelAll();
}

RequestID CCorrakHTTPClient::SubmitRequest(int32_t receiveTimeoutMs, const RequestInfo& info,
                                           StatusCallback statusCallback, HeadersCallback headersCallback,
                                           std::shared_ptr<std::ostream> stream) {
  VELORA_ASSERT(OnUiThread());
  // Ids grow from 1 per client; only a retry on the alternate path reuses one, its own request's.
  const RequestID id = nextId_++;
  Admit(info, receiveTimeoutMs, std::move(statusCallback), std::move(headersCallback), std::move(stream), id, false);
  return id;
}

void CCorrakHTTPClient::Admit(const RequestInfo& info, int32_t receiveTimeoutMs, StatusCallback statusCallback,
                              HeadersCallback headersCallback, std::shared_ptr<std::ostream> stream, RequestID id,
                              bool alternateTried) {
  auto state = std::make_shared<CorrakRequestState>();
  state->id = id;
  state->receiveTimeoutMs = receiveTimeoutMs;
  state->info = info;
  state->host = state->info.url.GetHost();
  state->port = ServerPort(state->info.url);
  state->statusCallback = std::move(statusCallback);
  state->headersCallback = std::move(headersCallback);
  state->stream = std::move(stream);
  state->alternateTried = alternateTried;
  // Counted before this record joins the list, so it is the number of places its server already
  // holds. With a limit of one, a second request to the same host and port stays Prewaiting until
  // ActivateNext starts it.
  const size_t active = requests_.PlacesTaken(*state);
  requests_.items.push_back(state);
  if (active < kPerServerLimit) StartWaiting(state);
}

void CCorrakHTTPClient::StartWaiting(const StatePtr& state) {
  state->status = CorrakHTTPStatus::WaitingForConnection;
  state->connection = manager_->Connect();
  // The callback keeps the id, not the record, so a status that arrives after the record left the
  // list finds nothing and is dropped.
  const RequestID id = state->id;
  state->connectionSlot = state->connection->ConnectStatusChanged(
      [this, id](ConnectionStatus::Value status) { ConnectionStatusCallback(id, status); });
}

void CCorrakHTTPClient::ConnectionStatusCallback(RequestID id, ConnectionStatus::Value status) {
  const StatePtr state = requests_.Find(id);
  if (!state || CorrakHTTPStatus::IsFinal(state->status)) return;
  // Only a request still waiting is opened, so a repeated Connected does not open a second set of
  // handles for a request already under way.
  if (status == ConnectionStatus::Connected && state->status == CorrakHTTPStatus::WaitingForConnection) {
    OpenRequest(state);
  } else if (status == ConnectionStatus::Connecting) {
    CloseRequest(*state);
    state->status = CorrakHTTPStatus::WaitingForConnection;
    Report(state);
  } else if (status == ConnectionStatus::Suspended || status == ConnectionStatus::Failed) {
    FailRequest(state);
  }
}

void CCorrakHTTPClient::OpenRequest(const StatePtr& state) {
  // A failure to open the root handle ends the request as Failed.
  if (!state->handles.OpenRoot(transport_, *state->connection, relay_->Callback())) {
    FailRequest(state);
    return;
  }
  DispatchRequest(state);
}

void CCorrakHTTPClient::DispatchRequest(const StatePtr& state) {
  RequestInfo& info = state->info;
  const bool secure = info.url.GetKind() == zentrix::URL::kHttps;
  if (!state->handles.ConnectServer(transport_, info.url, state->host, state->port)) {
    FailRequest(state);
    return;
  }
  const bool post = info.verb == RequestInfo::Post;
  // Any verb other than POST or HEAD is sent as GET.
  const char16_t* verb = post ? u"POST" : info.verb == RequestInfo::Head ? u"HEAD" : u"GET";
  // A redirect of the POST is followed as the phone follows it.
  uint32_t flags = net::kFlagFollowPostRedirect | kFlagsWithCookies;
  if (!info.sendCookies) flags |= net::kFlagNoCookies;
  if (secure) flags |= net::kFlagSecure;
  if (info.keepAlive) flags |= net::kFlagKeepConnection;
  state->handles.request =
      transport_.OpenRequest(state->handles.connection, verb, info.url.GetPath().view(), info.referrer.view(), flags);
  if (state->handles.request == 0) {
    FailRequest(state);
    return;
  }
  // Only a non-negative time-out is set; kNoTimeout (-1) leaves the transport's own setting.
  if (state->receiveTimeoutMs >= 0) {
    transport_.SetReceiveTimeout(state->handles.request, static_cast<uint32_t>(state->receiveTimeoutMs));
  }
  transport_.SetAnswerDeadline(state->handles.request, info.answerDeadlineMs);
  // An empty user agent is replaced by a fixed default.
  const Velora::string userAgent = info.userAgent.length() != 0 ? info.userAgent : Velora::string(u"Zeq HTTP Service");
  std::vector<Velora::string> headers{userAgent};
  headers.insert(headers.end(), info.extraHeaders.begin(), info.extraHeaders.end());
  // Every line is checked before any is added, so a value that does not fit on one line fails the
  // request with nothing sent. The user agent is checked bare and only then gets its header name.
  if (!std::ranges::all_of(headers, FitsOnOneLine) || !FitsOnOneLine(info.referrer)) {
    FailRequest(state);
    return;
  }
  headers.front() = u"User-Agent: " + userAgent;
  for (const Velora::string& line : headers) {
    transport_.AddHeaders(state->handles.request, (line + u"\r\n").view(), net::kAddHeaderAdd | net::kAddHeaderReplace);
  }
  std::string body;
  // Only a POST carries a body, converted from UTF-16 to UTF-8; text that cannot be converted
  // fails the request, and other verbs send an empty body.
  if (post) {
    const std::optional<std::string> text = ce::TryUtf16ToUtf8(info.body.view());
    if (!text) {
      FailRequest(state);
      return;
    }
    body = *text;
  }
  const uint32_t sent = transport_.Send(
      state->handles.request, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
  // Zero and an I/O-pending answer both count as sent; the outcome arrives later as a
  // notification.
  if (sent != 0 && sent != net::kErrorIoPending) FailRequest(state);
}

void CCorrakHTTPClient::HandleNotification(net::HttpHandle handle, uint32_t notification, net::AsyncResult result,
                                           const std::vector<uint8_t>& information) {
  VELORA_ASSERT(OnUiThread());
  // A notification for a handle that no listed record holds, or for a request already ended, is
  // ignored.
  const StatePtr state = requests_.Holding(handle);
  if (!state || CorrakHTTPStatus::IsFinal(state->status)) return;
  switch (notification) {
    case net::kNotifyConnectingToServer:
      state->status = CorrakHTTPStatus::ConnectingToServer;
      Report(state, information);
      return;
    case net::kNotifyConnectedToServer:
      state->status = CorrakHTTPStatus::ConnectedToServer;
      Report(state, information);
      return;
    case net::kNotifySendingRequest:
      state->status = CorrakHTTPStatus::SendingRequest;
      Report(state, information);
      return;
    // The information is the new address; the transport follows the redirect, so the request goes
    // on.
    case net::kNotifyRedirect:
      state->status = CorrakHTTPStatus::Redirected;
      Report(state, information);
      return;
    case net::kNotifyRequestComplete: RequestComplete(state, result); return;
    default: return;
  }
}

void CCorrakHTTPClient::RequestComplete(const StatePtr& state, net::AsyncResult result) {
  // A failed completion is retried once, on the alternate path, only for a connection failure and
  // only when the connection manager answers 1; any other error fails the request.
  if (result.error != 0) {
    // Certificate errors are not retried: a server the device does not
    // trust, or one that asks for a certificate, fails the request.
    if (result.error == net::kErrorCannotConnect && !state->alternateTried && state->connection &&
        manager_->TryAlternatePath(state->connection) == 1) {
      CloseRequest(*state);
      // Gone from the list under its number, which the copy takes over.
      state->status = CorrakHTTPStatus::Cancelled;
      // Removed before the copy is admitted, so the old record does not count against its server
      // and the copy can start at once unless another request to that server is active; Find(id)
      // then reaches the copy.
      RemoveRequest(state);
      // The copy keeps the callbacks, stream and id, gets a 4000 ms receive time-out and cannot be
      // retried again.
      Admit(state->info,
            kAlternateTimeoutMs,
            state->statusCallback,
            state->headersCallback,
            state->stream,
            state->id,
            true);
    } else {
      FailRequest(state);
    }
    return;
  }
  // Without a stream the request ends once its headers are in; no body is read.
  if (!state->stream) {
    if (!TakeHeaders(state)) return;
    state->status = CorrakHTTPStatus::Completed;
    EndRequest(state);
    return;
  }
  if (state->status == CorrakHTTPStatus::ReceivingResponse) {
    // The read that was pending has data, or the end, for us now.
    ReadOn(state);
    return;
  }
  // The first successful completion means the response has arrived.
  FirstResponse(state);
}

bool CCorrakHTTPClient::TakeHeaders(const StatePtr& state) {
  ResponseHeaders headers;
  if (!ReadResponseHeaders(transport_, state->handles.request, &headers)) {
    FailRequest(state);
    return false;
  }
  if (state->headersCallback) {
    try {
      state->headersCallback(state->id, headers);
    } catch (...) {
      // A headers callback that throws fails its request, unless the callback already ended it.
      if (!Left(*state)) FailRequest(state);
    }
  }
  // The callback may have cancelled or ended the request, whose handles are then closed.
  if (Left(*state)) return false;
  if (headers.contentEncoding.set && IsInflated(headers.contentEncoding.value)) {
    try {
      state->decoder.Start();
    } catch (const std::runtime_error&) {
      // zlib could not start: this request fails, the client goes on.
      FailRequest(state);
      return false;
    }
    state->decoding = true;
  }
  return true;
}

void CCorrakHTTPClient::FirstResponse(const StatePtr& state) {
  state->status = CorrakHTTPStatus::ReceivingResponse;
  // ReceivingResponse is reported before the headers are read, so a listener that cancels here
  // stops the request before any header or body is handled.
  Report(state);
  if (Left(*state) || !TakeHeaders(state)) return;
  ReadOn(state);
}

void CCorrakHTTPClient::ReadOn(const StatePtr& state) {
  // Reads of up to 10000 bytes are handled at once while the transport has data at hand; a pending
  // read hands control back until the next completion re-enters here.
  for (;;) {
    uint32_t read = 0;
    const uint32_t answer =
        transport_.Read(state->handles.request, reinterpret_cast<uint8_t*>(state->buffer.data()), kReadSize, &read);
    // The next completion says that there is more to read.
    if (answer == net::kErrorIoPending) return;
    if (answer != 0) {
      FailRequest(state);
      return;
    }
    if (!ProcessChunk(state, read)) return;
  }
}

bool CCorrakHTTPClient::ProcessChunk(const StatePtr& state, uint32_t bytes) {
  // A zero-byte read marks the end of the body.
  if (bytes == 0) {
    CompleteBody(state);
    return false;
  }
  if (!state->decoding) {
    state->stream->write(state->buffer.data(), bytes);
    return true;
  }
  // Inflated output goes straight to the stream; the sink returns false once the stream has
  // failed.
  const BodyDecoder::Result result = state->decoder.Feed(
      reinterpret_cast<const uint8_t*>(state->buffer.data()), bytes, [&](const char* out, size_t size) {
        state->stream->write(out, static_cast<std::streamsize>(size));
        return !state->stream->fail();
      });
  switch (result) {
    case BodyDecoder::Result::More: return true;
    case BodyDecoder::Result::End:
      // What follows the compressed stream is not part of the body.
      CompleteBody(state);
      return false;
    case BodyDecoder::Result::Failed: FailRequest(state); return false;
  }
  return false;
}

void CCorrakHTTPClient::CompleteBody(const StatePtr& state) {
  // Output still held by the decoder is drained before the request completes; a failure there
  // fails the request instead.
  if (state->decoding) {
    const BodyDecoder::Result drained = state->decoder.Finish([&](const char* out, size_t size) {
      state->stream->write(out, static_cast<std::streamsize>(size));
      return !state->stream->fail();
    });
    state->decoding = false;
    if (drained == BodyDecoder::Result::Failed) {
      FailRequest(state);
      return;
    }
  }
  state->status = CorrakHTTPStatus::Completed;
  state->stream->flush();
  // Dropping the stream before EndRequest keeps CloseRequest from rewinding a body that was fully
  // received; the caller's own reference keeps the stream.
  state->stream.reset();
  EndRequest(state);
}

void CCorrakHTTPClient::Report(const StatePtr& state, const std::vector<uint8_t>& information) {
  if (!state->statusCallback) return;
  // The information is copied into a fresh array the listener may keep; with none, the data is
  // null and the length 0.
  boost::shared_array<char> data;
  if (!information.empty()) {
    data.reset(new char[information.size()]);
    std::copy(information.begin(), information.end(), data.get());
  }
  try {
    state->statusCallback(state->id, state->status, data, static_cast<uint32_t>(information.size()));
  } catch (...) {
    // A listener's fault ends its own request, never the client's work.
    if (!Left(*state)) FailRequest(state);
  }
}

void CCorrakHTTPClient::EndRequest(const StatePtr& state) {
  // Off the list first: a callback that submits again finds its server free.
  RemoveRequest(state);
  Report(state);
  // The manager is told whether the request completed or not.
  if (state->connection) manager_->ReportResult(state->connection, state->status == CorrakHTTPStatus::Completed);
  ActivateNext(*state);
  CloseRequest(*state);
}

void CCorrakHTTPClient::FailRequest(const StatePtr& state) {
  // Failed is not Cancelled, so the CloseRequest inside EndRequest rewinds what the stream
  // received.
  state->status = CorrakHTTPStatus::Failed;
  EndRequest(state);
}

void CCorrakHTTPClient::CloseRequest(CorrakRequestState& state) {
  // Handles and decoder are released on every path, including a reconnect, after which OpenRequest
  // opens them again.
  state.handles.CloseAll(transport_);
  state.decoder.Stop();
  state.decoding = false;
  // What was written of a response that did not complete is given up.
  if (state.status != CorrakHTTPStatus::Cancelled && state.stream) RewindStream(*state.stream);
}

void CCorrakHTTPClient::ActivateNext(const CorrakRequestState& ended) {
  // A callback of the ended request may have started another one already.
  if (requests_.PlacesTaken(ended) >= kPerServerLimit) return;
  if (const StatePtr next = requests_.NextAfter(ended)) StartWaiting(next);
}

void CCorrakHTTPClient::RemoveRequest(const StatePtr& state) {
  // A second call does nothing; the flag also makes Left true, and disconnecting the slot stops
  // connection status callbacks for the record.
  if (state->removed) return;
  state->removed = true;
  state->connectionSlot.disconnect();
  requests_.items.remove(state);
}

bool CCorrakHTTPClient::Left(const CorrakRequestState& state) {
  return state.removed || CorrakHTTPStatus::IsFinal(state.status);
}

void CCorrakHTTPClient::CancelRequest(RequestID id) {
  VELORA_ASSERT(OnUiThread());
  // Only an unfinished request is cancelled; unlike the other endings, nothing is reported and the
  // connection manager is not told a result.
  const StatePtr state = requests_.Find(id);
  if (!state || CorrakHTTPStatus::IsFinal(state->status)) return;
  state->status = CorrakHTTPStatus::Cancelled;
  RemoveRequest(state);
  CloseRequest(*state);
  ActivateNext(*state);
}

void CCorrakHTTPClient::CancelAll() {
  // Every request, not only the first; none is told.
  const std::list<StatePtr> snapshot = requests_.items;
  for (const StatePtr& state : snapshot) {
    state->status = CorrakHTTPStatus::Cancelled;
    RemoveRequest(state);
    CloseRequest(*state);
  }
}

}  // namespace Velora::Services::HTTP
