// One request in the HTTP client's list: the caller's description and
// callbacks, its connection, its three transport handles, its read buffer
// and decoder, and the flags that keep it from being removed while it is in
// use. The client's own; UI thread only.
#pragma once

#include <array>
#include <memory>
#include <ostream>

#include <boost/intrusive_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "services/net/connection.h"
#include "services/net/http/body_decoder.h"
#include "services/net/http/http_client.h"
#include "services/net/http/transport_handles.h"

namespace Velora::Services::HTTP {

struct RequestState {
  static constexpr Status::Value kWaitingItsTurn = Status::Prewaiting;

  RequestID id = 0;
  boost::intrusive_ptr<IConnection> connection;
  boost::signals2::scoped_connection connectionSlot;
  Status::Value status = Status::Prewaiting;
  RequestInfo info;
  // The server, as requests are queued behind each other.
  Velora::string host;
  uint16_t port = 0;
  WinInetHTTPClient::StatusCallback statusCallback;
  WinInetHTTPClient::HeadersCallback headersCallback;
  std::shared_ptr<std::ostream> stream;
  TransportHandles handles;
  std::array<char, WinInetHTTPClient::kReadSize> buffer{};
  BodyDecoder decoder;
  bool decoding = false;
  // The body's bytes handed to the stream since the response began.
  size_t bodyWritten = 0;
  // Set while the request is being ended: a cancel from its own callbacks
  // then leaves it alone.
  bool ending = false;
  // A notification of this request is being handled: removing it waits
  // until that is over.
  int handling = 0;
  bool removeWhenHandled = false;
  bool removed = false;
  // The request went once more on the alternate path already.
  bool alternateTried = false;
};

}  // namespace Velora::Services::HTTP
