/*
 * Runs HTTP requests over net::HttpTransport through a single process-wide client on the UI
 * thread. Each request becomes a RequestState in requests_ and is found again by its id. A request
 * waits as Prewaiting while kPerServerLimit places for its server are taken. Otherwise, status
 * changes from the connection manager drive it through OpenRequest and DispatchRequest.
 * EndRequest, FailRequest and CancelRequest finish a request, and each calls ActivateNext so a
 * waiting one starts. The flags handling, ending and removed defer or block RemoveRequest while a
 * request is still being worked on.
 */
#include "services/net/http/http_client.h"

#include <algorithm>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/velora_assert.h"
#include "platform/net/http_transport.h"
#include "services/net/http/notification_relay.h"
#include "services/net/http/request_headers.h"
#include "services/net/http/request_state.h"
#include "services/net/http/server_port.h"
#include "services/net/http/transport_handles.h"

namespace Velora::Services::HTTP {
namespace {

// These flags go on every request; kFlagNoCookies is added when cookies are not to be sent.
constexpr uint32_t kFlagsWithCookies = net::kFlagNoCacheWrite | net::kFlagNoUi;

boost::intrusive_ptr<WinInetHTTPClient>& Slot() {
  // A function-local static, so the slot exists once per process and is created on first use.
  static boost::intrusive_ptr<WinInetHTTPClient> slot;
  return slot;
}

}  // namespace

boost::intrusive_ptr<WinInetHTTPClient> WinInetHTTPClient::Instance() {
  VELORA_ASSERT(OnUiThread());
  boost::intrusive_ptr<WinInetHTTPClient>& slot = Slot();
  if (!slot) slot = new WinInetHTTPClient(net::ProcessHttpTransport(), std::make_unique<ConnectionManager>());
  return slot;
}

void WinInetHTTPClient::ReleaseInstance() {
  boost::intrusive_ptr<WinInetHTTPClient>& slot = Slot();
  if (!slot) return;
  // Every live request is closed before the slot's reference is dropped.
  slot->CancelAll();
  slot.reset();
}

WinInetHTTPClient::WinInetHTTPClient(net::HttpTransport& transport, std::unique_ptr<IConnectionManager> manager,
                                     uint32_t receiveTimeoutMs)
    : transport_(transport),
      manager_(std::move(manager)),
      receiveTimeoutMs_(receiveTimeoutMs),
      relay_(std::make_shared<NotificationRelay>(
          [this](net::HttpHandle handle, uint32_t notification, net::AsyncResult result, const std::vector<uint8_t>&) {
            ThreadsafeInternetStatusCallback(handle, notification, result);
          },
          std::vector<uint32_t>{net::kNotifyConnectingToServer,
                                net::kNotifyConnectedToServer,
                                net::kNotifySendingRequest,
                                net::kNotifyReceivingResponse,
                                net::kNotifyClosingConnection,
                                net::kNotifyConnectionClosed,
                                net::kNotifyHandleClosing,
                                net::kNotifyRequestComplete})) {}

WinInetHTTPClient::~WinInetHTTPClient() {
  relay_->Detach();
  for (const StatePtr& state : requests_.items) {
    // Cancelled is set first so that CloseRequest does not rewind the request's stream.
    state->status = Status::Cancelled;
    CloseRequest(*state);
    state->connectionSlot.disconnect();
  }
  requests_.items.clear();
}

void WinInetHTTPClient::SetLogger(boost::intrusive_ptr<Velora::Log::IScopedLog> log) { log_ = std::move(log); }

Status::Value WinInetHTTPClient::GetStatus(RequestID id) const {
  const StatePtr state = requests_.Find(id);
  // Unknown ids, including those of removed requests, read as Cancelled.
  return state ? state->status : Status::Cancelled;
}

RequestID WinInetHTTPClient::SubmitRequest(const RequestInfo& info, StatusCallback statusCallback,
                                           HeadersCallback headersCallback, std::shared_ptr<std::ostream> stream) {
  const RequestID id = nextId_++;
  return Admit(info, std::move(statusCallback), std::move(headersCallback), std::move(stream), id, false);
}

RequestID WinInetHTTPClient::Admit(const RequestInfo& info, StatusCallback statusCallback,
                                   HeadersCallback headersCallback, std::shared_ptr<std::ostream> stream, RequestID id,
                                   bool alternateTried) {
  VELORA_ASSERT(OnUiThread());
  Log(0, u"Submitrequest start");
  auto state = std::make_shared<RequestState>();
  state->id = id;
  state->info = info;
  state->host = state->info.url.GetHost();
  state->port = ServerPort(state->info.url);
  state->statusCallback = std::move(statusCallback);
  state->headersCallback = std::move(headersCallback);
  state->stream = std::move(stream);
  state->alternateTried = alternateTried;
  // The count is taken before the push, so the new request does not count itself. When existing
  // already equals kPerServerLimit, the request becomes Prewaiting.
  const size_t existing = requests_.PlacesTaken(*state);
  Log(0, u"existingConnectionCount == ", existing);
  Log(0, u"request id ", id, u" for ", state->info.url.ToLogString());
  Log(0, u"simultaneous connection limit ", kPerServerLimit);
  // The request is listed before StartWaiting, so any status callback can already find it by id.
  requests_.items.push_back(state);
  if (static_cast<uint32_t>(existing) < kPerServerLimit) {
    Log(0, u"pushing connection immediately");
    StartWaiting(state);
  } else {
    Log(0, u"prewaiting");
    state->status = Status::Prewaiting;
  }
  return id;
}

void WinInetHTTPClient::StartWaiting(const StatePtr& state) {
  state->status = Status::WaitingForConnection;
  state->connection = manager_->Connect();
  const RequestID id = state->id;
  // The slot captures the id rather than the state, so a callback after removal finds nothing and
  // returns.
  state->connectionSlot = state->connection->ConnectStatusChanged(
      [this, id](ConnectionStatus::Value status) { ConnectionStatusCallback(id, status); });
}

void WinInetHTTPClient::ConnectionStatusCallback(RequestID id, ConnectionStatus::Value status) {
  Log(0, u"ConnectionStatusCallback for ", id, u" status is ", static_cast<int32_t>(status));
  const StatePtr state = requests_.Find(id);
  if (!state || Status::IsFinal(state->status)) return;
  Log(0, u"Found id");
  // While handling is above zero, RemoveRequest only marks the request. Its removal happens at the
  // end of this method, once every branch is done.
  ++state->handling;
  // Connected opens the request only while it is waiting, so a repeated Connected does not open it
  // twice.
  if (status == ConnectionStatus::Connected && state->status == Status::WaitingForConnection) {
    OpenRequest(state);
  } else if (status == ConnectionStatus::Connecting) {
    Log(0, u"status is connecting, so waiting");
    // Handles are closed and the stream rewound, so the next Connected sends the request again
    // from the start.
    CloseRequest(*state);
    state->status = Status::WaitingForConnection;
    Report(state);
  } else if (status == ConnectionStatus::Suspended || status == ConnectionStatus::Failed) {
    Log(0, u"disconnected, so returning error");
    FailRequest(state);
  }
  --state->handling;
  if (state->handling == 0 && state->removeWhenHandled) RemoveRequest(state);
}

void WinInetHTTPClient::OpenRequest(const StatePtr& state) {
  if (!state->handles.OpenRoot(transport_, *state->connection, relay_->Callback())) {
    Log(0, u"unable to create wininet handle");
    FailRequest(state);
    return;
  }
  DispatchRequest(state);
}

void WinInetHTTPClient::DispatchRequest(const StatePtr& state) {
  Log(0, u"dispatching request");
  RequestInfo& info = state->info;
  const bool secure = info.url.GetKind() == zentrix::URL::kHttps;
  if (!state->handles.ConnectServer(transport_, info.url, state->host, state->port)) {
    Log(0, u"unable to create connection handle");
    FailRequest(state);
    return;
  }
  // Any verb other than Post or Head is sent as GET.
  const char16_t* verb = info.verb == RequestInfo::Post ? u"POST" : info.verb == RequestInfo::Head ? u"HEAD" : u"GET";
  uint32_t flags = info.sendCookies ? kFlagsWithCookies : kFlagsWithCookies | net::kFlagNoCookies;
  if (secure) flags |= net::kFlagSecure;
  if (info.keepAlive) flags |= net::kFlagKeepConnection;
  state->handles.request =
      transport_.OpenRequest(state->handles.connection, verb, info.url.GetPath().view(), info.referrer.view(), flags);
  if (state->handles.request == 0) {
    FailRequest(state);
    return;
  }
  transport_.SetReceiveTimeout(state->handles.request, receiveTimeoutMs_);
  transport_.SetAnswerDeadline(state->handles.request, info.answerDeadlineMs);
  std::optional<std::vector<Velora::string>> headers = BuildRequestHeaders(info, remembered_.Find(info.url.ToString()));
  const Velora::string userAgent = info.userAgent.length() != 0 ? info.userAgent : Velora::string(u"Zeq HTTP Service");
  // These checks run before any header is added, so a failing request never gets a partial header
  // set.
  if (!headers || !FitsOnOneLine(userAgent) || !FitsOnOneLine(info.referrer)) {
    Log(0, u"a request header would break its line, failing");
    FailRequest(state);
    return;
  }
  // User-Agent goes first, with a default when none is given.
  headers->insert(headers->begin(), u"User-Agent: " + userAgent + u"\r\n");
  for (const Velora::string& line : *headers) {
    transport_.AddHeaders(state->handles.request, line.view(), net::kAddHeaderAdd | net::kAddHeaderReplace);
  }
  Log(0, u"sending httprequest");
  const std::vector<uint8_t> body = BodyBytes(info.body);
  const uint32_t sent = transport_.Send(state->handles.request, body);
  // Both 0 and kErrorIoPending count as sent.
  if (sent != 0 && sent != net::kErrorIoPending) {
    Log(0, u"unable to send http request, failing");
    FailRequest(state);
  }
}

void WinInetHTTPClient::Report(const StatePtr& state) {
  if (!state->statusCallback) return;
  // The status is read before the call, so the listener gets it as it was at that moment.
  const Status::Value status = state->status;
  try {
    state->statusCallback(state->id, status);
  } catch (...) {
    // A listener's fault ends its own request, never the client's work.
    Log(2, u"status callback of ", state->id, u" threw");
    // A throw while reporting Failed does not loop, because Failed is final by then.
    if (!Status::IsFinal(state->status) && !state->removed) FailRequest(state);
  }
}

void WinInetHTTPClient::CallHeaders(const StatePtr& state, const ResponseHeaders& headers) {
  if (!state->headersCallback) return;
  try {
    state->headersCallback(state->id, headers);
  } catch (...) {
    Log(2, u"headers callback of ", state->id, u" threw");
    if (!Status::IsFinal(state->status) && !state->removed) FailRequest(state);
  }
}

void WinInetHTTPClient::EndRequest(const StatePtr& state) {
  Log(0, u"endrequest+ for ", state->id);
  // While ending is set, RemoveRequest does nothing and CancelRequest ignores the request. This
  // lasts until just before the request's own removal below.
  state->ending = true;
  if (state->status == Status::Completed) {
    Log(0, u"dispatching completion");
  } else if (state->status != Status::Failed && state->status != Status::Cancelled) {
    state->status = Status::Failed;
    Log(2, u"premature end, dispatching error");
  }
  Report(state);
  const bool completed = state->status == Status::Completed;
  Log(0, completed ? u"completed" : u"didnt complete");
  // The manager is told 1 when the request completed and 0 otherwise.
  if (state->connection) manager_->ReportResult(state->connection, completed ? 1 : 0);
  ActivateNext(*state);
  state->ending = false;
  CloseRequest(*state);
  RemoveRequest(state);
}

void WinInetHTTPClient::FailRequest(const StatePtr& state) {
  // Order: report Failed, close the handles, start the next waiting request, then remove this one.
  state->status = Status::Failed;
  Report(state);
  CloseRequest(*state);
  ActivateNext(*state);
  RemoveRequest(state);
}

void WinInetHTTPClient::CloseRequest(RequestState& state) {
  state.handles.CloseAll(transport_);
  state.decoder.Stop();
  state.decoding = false;
  // A Cancelled request's stream is left as it is; every other stream is rewound.
  if (state.status != Status::Cancelled && state.stream) RewindStream(*state.stream);
}

void WinInetHTTPClient::ActivateNext(RequestState& ended) {
  Log(0, u"Activating next request ", ended.host, u" ", ended.port);
  if (Logs(0)) Log(0, u"length of tostring: ", ended.info.url.ToString().length());
  // The callback only logs each list entry. The request to start is whatever NextAfter returns.
  const StatePtr next = requests_.NextAfter(ended, [this](RequestState& entry) {
    if (!Logs(0)) return;
    Log(0,
        u"List entry: ",
        entry.host,
        u" ",
        entry.port,
        u" ",
        entry.info.url.ToLogString(),
        u" status ",
        static_cast<int32_t>(entry.status));
  });
  if (next) {
    Log(0, u"found a matching prewaiting request, activating");
    StartWaiting(next);
  }
}

void WinInetHTTPClient::RemoveRequest(const StatePtr& state) {
  // removed makes a second call do nothing. ending leaves the removal to EndRequest's own call.
  if (state->ending || state->removed) return;
  if (state->handling > 0) {
    state->removeWhenHandled = true;
    return;
  }
  state->removed = true;
  state->connectionSlot.disconnect();
  requests_.items.remove(state);
}

bool WinInetHTTPClient::Left(const RequestState& state) { return state.removed || Status::IsFinal(state.status); }

void WinInetHTTPClient::CancelRequest(RequestID id) {
  VELORA_ASSERT(OnUiThread());
  const StatePtr state = requests_.Find(id);
  // Requests that are ending or already final cannot be cancelled.
  if (!state || state->ending || Status::IsFinal(state->status)) return;
  Log(0, u"Found request to cancel, and cancelling it.");
  state->status = Status::Cancelled;
  CloseRequest(*state);
  ActivateNext(*state);
  RemoveRequest(state);
}

void WinInetHTTPClient::CancelAll() {
  VELORA_ASSERT(OnUiThread());
  // The list is copied because RemoveRequest erases from requests_.items during the loop.
  const std::list<StatePtr> snapshot = requests_.items;
  for (const StatePtr& state : snapshot) {
    if (state->ending || Status::IsFinal(state->status)) continue;
    // Unlike CancelRequest, this neither reports to listeners nor starts a waiting request.
    state->status = Status::Cancelled;
    CloseRequest(*state);
    RemoveRequest(state);
  }
}

}  // namespace Velora::Services::HTTP
