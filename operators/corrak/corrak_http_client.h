// The operator bootstrap's own asynchronous HTTP client: a process-wide
// object apart from the program's common client, over the same transport,
// with the common client's request record, header reader and body decoder.
// Unlike the common client it tells its caller the status information of
// each step (the server's address, the new address of a redirect, which it
// follows), gives every request its own receive time-out (-1: none), sends
// only the caller's extra headers, sends a POST body as UTF-8, and inflates
// "gzip" and "zlib" bodies but passes "deflate" on as it came. One request
// per server (host, compared without regard to case, and port) is active at
// a time. TLS is always verified. Used on the UI thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <ostream>

#include <boost/function.hpp>
#include <boost/intrusive_ptr.hpp>
#include <boost/shared_array.hpp>

#include "foundation/base/ref_counted.h"
#include "operators/corrak/corrak_http_status.h"
#include "platform/net/http_transport.h"
#include "services/net/connection_manager.h"
#include "services/net/http/request_id.h"
#include "services/net/http/request_info.h"
#include "services/net/http/request_queue.h"
#include "services/net/http/response_headers.h"

namespace Velora::Services::HTTP {

class NotificationRelay;
struct CorrakRequestState;

class CCorrakHTTPClient : public RefCounted {
 public:
  // The status, the status information that came with it (none for the
  // client's own steps) and its length in bytes.
  using StatusCallback =
      boost::function<void(RequestID, CorrakHTTPStatus::Value, boost::shared_array<char> data, uint32_t length)>;
  using HeadersCallback = boost::function<void(RequestID, ResponseHeaders)>;

  static constexpr uint32_t kPerServerLimit = 1;
  static constexpr uint32_t kReadSize = 10000;
  // The receive time-out of a request sent again on the alternate path.
  static constexpr int32_t kAlternateTimeoutMs = 4000;
  static constexpr int32_t kNoTimeout = -1;

  // The process's client on the device's transport and connection manager,
  // made on first use on the UI thread.
  static boost::intrusive_ptr<CCorrakHTTPClient> Instance();
  // The program's tear-down: every request is cancelled without a callback
  // and the process's reference is dropped (holders keep the object).
  static void ReleaseInstance();

  // Made and used on the UI thread, with the dispatcher registered.
  CCorrakHTTPClient(net::HttpTransport& transport, std::unique_ptr<IConnectionManager> manager);
  // Closes every request's handles without a callback.
  ~CCorrakHTTPClient() override;
  CCorrakHTTPClient(const CCorrakHTTPClient&) = delete;
  CCorrakHTTPClient& operator=(const CCorrakHTTPClient&) = delete;

  // Queues or starts the request; no callback runs inside it. A negative
  // time-out sets none. Without a stream the request ends once its headers
  // are in.
  virtual RequestID SubmitRequest(int32_t receiveTimeoutMs, const RequestInfo& info, StatusCallback statusCallback,
                                  HeadersCallback headersCallback, std::shared_ptr<std::ostream> stream);
  // A request that is neither Completed nor Failed is dropped and the next
  // one of its server starts; nothing is reported. Any other id does nothing.
  virtual void CancelRequest(RequestID id);

  // The requests still in the list, whatever their state.
  size_t ActiveCount() const { return requests_.items.size(); }

 private:
  using StatePtr = std::shared_ptr<CorrakRequestState>;

  void Admit(const RequestInfo& info, int32_t receiveTimeoutMs, StatusCallback statusCallback,
             HeadersCallback headersCallback, std::shared_ptr<std::ostream> stream, RequestID id, bool alternateTried);
  void CancelAll();
  void StartWaiting(const StatePtr& state);
  void ConnectionStatusCallback(RequestID id, ConnectionStatus::Value status);
  void OpenRequest(const StatePtr& state);
  void DispatchRequest(const StatePtr& state);
  void HandleNotification(net::HttpHandle handle, uint32_t notification, net::AsyncResult result,
                          const std::vector<uint8_t>& information);
  void RequestComplete(const StatePtr& state, net::AsyncResult result);
  void FirstResponse(const StatePtr& state);
  void ReadOn(const StatePtr& state);
  // False when the chunk ended the request.
  bool ProcessChunk(const StatePtr& state, uint32_t bytes);
  void CompleteBody(const StatePtr& state);
  // Reads the headers and hands them to the headers callback; false when
  // that ended the request.
  bool TakeHeaders(const StatePtr& state);

  void Report(const StatePtr& state, const std::vector<uint8_t>& information = {});
  void EndRequest(const StatePtr& state);
  void FailRequest(const StatePtr& state);
  void CloseRequest(CorrakRequestState& state);
  void ActivateNext(const CorrakRequestState& ended);
  void RemoveRequest(const StatePtr& state);
  // Gone from the list, or ended by a callback: the handling stops.
  static bool Left(const CorrakRequestState& state);

  net::HttpTransport& transport_;
  std::unique_ptr<IConnectionManager> manager_;
  std::shared_ptr<NotificationRelay> relay_;
  RequestID nextId_ = 1;
  // In submission order; UI thread only, like everything but the relay.
  RequestQueue<CorrakRequestState> requests_;
};

}  // namespace Velora::Services::HTTP
