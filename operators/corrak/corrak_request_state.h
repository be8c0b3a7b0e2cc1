// One request in the bootstrap HTTP client's list: the caller's description,
// time-out and callbacks, its connection, its three transport handles, its
// read buffer and decoder. The client's own; UI thread only.
#pragma once

#include <array>
#include <memory>
#include <ostream>

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "operators/corrak/corrak_http_client.h"
#include "services/net/connection.h"
#include "services/net/http/body_decoder.h"
#include "services/net/http/transport_handles.h"

namespace Velora::Services::HTTP {

struct CorrakRequestState {
  static constexpr CorrakHTTPStatus::Value kWaitingItsTurn = CorrakHTTPStatus::Prewaiting;

  RequestID id = 0;
  boost::intrusive_ptr<IConnection> connection;
  boost::signals2::scoped_connection connectionSlot;
  CorrakHTTPStatus::Value status = CorrakHTTPStatus::Prewaiting;
  int32_t receiveTimeoutMs = CCorrakHTTPClient::kNoTimeout;
  RequestInfo info;
  // The server, as requests are queued behind each other.
  Velora::string host;
  uint16_t port = 0;
  CCorrakHTTPClient::StatusCallback statusCallback;
  CCorrakHTTPClient::HeadersCallback headersCallback;
  std::shared_ptr<std::ostream> stream;
  TransportHandles handles;
  std::array<char, CCorrakHTTPClient::kReadSize> buffer{};
  // A "deflate" body is never inflated here, so a raw one is never repaired.
  BodyDecoder decoder{false};
  bool decoding = false;
  bool removed = false;
  // The request went once more on the alternate path already.
  bool alternateTried = false;
};

}  // namespace Velora::Services::HTTP
