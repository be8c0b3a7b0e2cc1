// The program's asynchronous HTTP client over the platform's HTTP interface.
// Users describe a request, hand over a status callback, a headers callback
// and a stream for the body, and get its number back. One request per
// server (host, compared without regard to case, and port) is active at a
// time; the others wait as Prewaiting in submission order. Each request asks
// the client's connection manager for a data connection first. The
// transport's notifications are copied on its thread and handled on the UI
// thread, where the callbacks run; gzip and deflate bodies reach the stream
// decoded. A request that cannot reach its server goes once more on the
// alternate path.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <ostream>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>

#include "foundation/base/ref_counted.h"
#include "foundation/log/log.h"
#include "foundation/log/log_stream.h"
#include "platform/net/http_transport.h"
#include "services/net/connection_manager.h"
#include "services/net/http/remembered_dates.h"
#include "services/net/http/request_id.h"
#include "services/net/http/request_info.h"
#include "services/net/http/request_queue.h"
#include "services/net/http/response_headers.h"
#include "services/net/http/status.h"

namespace Velora::Services::HTTP {

class NotificationRelay;
struct RequestState;

class WinInetHTTPClient : public RefCounted {
 public:
  using StatusCallback = boost::function<void(RequestID, Status::Value)>;
  using HeadersCallback = boost::function<void(RequestID, ResponseHeaders)>;

  static constexpr uint32_t kPerServerLimit = 1;
  static constexpr uint32_t kReceiveTimeoutMs = 60000;
  static constexpr uint32_t kReadSize = 576;

  // The process's client on the device's transport and connection manager,
  // made on first use on the UI thread.
  static boost::intrusive_ptr<WinInetHTTPClient> Instance();
  // The program's tear-down: every request is cancelled without a callback
  // and the process's reference is dropped (holders keep the object).
  static void ReleaseInstance();

  // Made and used on the UI thread, with the dispatcher registered.
  WinInetHTTPClient(net::HttpTransport& transport, std::unique_ptr<IConnectionManager> manager,
                    uint32_t receiveTimeoutMs = kReceiveTimeoutMs);
  // Closes every request's handles without a callback; no notification is
  // handled after it.
  ~WinInetHTTPClient() override;
  WinInetHTTPClient(const WinInetHTTPClient&) = delete;
  WinInetHTTPClient& operator=(const WinInetHTTPClient&) = delete;

  // Queues or starts the request; no callback runs inside it. Without a
  // stream the request ends once its headers are in.
  virtual RequestID SubmitRequest(const RequestInfo& info, StatusCallback statusCallback,
                                  HeadersCallback headersCallback, std::shared_ptr<std::ostream> stream);
  // A request not yet ended is dropped and the next one of its server
  // starts; nothing is reported.
  virtual void CancelRequest(RequestID id);
  virtual void CancelAll();
  virtual void SetLogger(boost::intrusive_ptr<Velora::Log::IScopedLog> log);

  // The requests still in the list, whatever their state.
  size_t ActiveCount() const { return requests_.items.size(); }
  // The status of a request in the list; Cancelled for one that is not.
  Status::Value GetStatus(RequestID id) const;

 private:
  using StatePtr = std::shared_ptr<RequestState>;

  RequestID Admit(const RequestInfo& info, StatusCallback statusCallback, HeadersCallback headersCallback,
                  std::shared_ptr<std::ostream> stream, RequestID id, bool alternateTried);
  void StartWaiting(const StatePtr& state);
  void ConnectionStatusCallback(RequestID id, ConnectionStatus::Value status);
  void OpenRequest(const StatePtr& state);
  void DispatchRequest(const StatePtr& state);
  void ThreadsafeInternetStatusCallback(net::HttpHandle handle, uint32_t notification, net::AsyncResult result);
  void HandleNotification(const StatePtr& state, uint32_t notification, net::AsyncResult result);
  void RequestComplete(const StatePtr& state, net::AsyncResult result);
  void TryAlternatePath(const StatePtr& state);
  void FirstResponse(const StatePtr& state);
  void ReadOn(const StatePtr& state);
  // False when the chunk ended the request.
  bool ProcessChunk(const StatePtr& state, uint32_t bytes);
  // False when the body must stop there: it passed the request's cap, or a
  // decoded body overflowed its stream.
  bool WriteBody(const StatePtr& state, const char* bytes, size_t size);
  void CompleteBody(const StatePtr& state);
  bool ReadResponseHeaders(const StatePtr& state, ResponseHeaders* headers);
  // Reads the headers and hands them to the headers callback; none when
  // that ended the request.
  std::optional<ResponseHeaders> TakeHeaders(const StatePtr& state);

  void EndRequest(const StatePtr& state);
  void FailRequest(const StatePtr& state);
  void Report(const StatePtr& state);
  void CallHeaders(const StatePtr& state, const ResponseHeaders& headers);
  void CloseRequest(RequestState& state);
  void ActivateNext(RequestState& ended);
  void RemoveRequest(const StatePtr& state);
  // Gone from the list, or cancelled or failed by a callback: the handling
  // of the notification stops.
  static bool Left(const RequestState& state);

  bool Logs(int32_t level) const { return log_ && log_->IsEnabled(level); }
  template <class... Parts>
  void Log(int32_t level, const Parts&... parts);

  net::HttpTransport& transport_;
  std::unique_ptr<IConnectionManager> manager_;
  const uint32_t receiveTimeoutMs_;
  std::shared_ptr<NotificationRelay> relay_;
  RequestID nextId_ = 1;
  // In submission order; UI thread only, like everything but the relay.
  RequestQueue<RequestState> requests_;
  RememberedDates remembered_;
  boost::intrusive_ptr<Velora::Log::IScopedLog> log_;
};

// A line is built only when the channel takes its level.
template <class... Parts>
void WinInetHTTPClient::Log(int32_t level, const Parts&... parts) {
  if (!Logs(level)) return;
  const Velora::Log::LogStreamPtr line = log_->CreateStream(level);
  (*line << ... << parts);
}

}  // namespace Velora::Services::HTTP
