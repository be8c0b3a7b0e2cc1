// The transport side of one HTTP request, as both of the program's HTTP
// clients open and close it: a root handle for the connection's proxy, a
// connection handle to the server and the request handle.
#pragma once

#include <ostream>

#include "foundation/url/web_url.h"
#include "platform/net/http_transport.h"
#include "services/net/connection.h"

namespace Velora::Services::HTTP {

struct TransportHandles {
  net::HttpHandle root = 0;
  net::HttpHandle connection = 0;
  net::HttpHandle request = 0;

  bool Holds(net::HttpHandle handle) const {
    return handle != 0 && (handle == root || handle == connection || handle == request);
  }
  // A fresh root through the connection's proxy (direct without one) whose
  // notifications go to `callback`; false when none came.
  bool OpenRoot(net::HttpTransport& transport, IConnection& dataConnection, net::HttpStatusCallback callback);
  // The connection to the server, unless one is open; the URL's credentials
  // travel only where nobody on the way can read them (https). False when
  // none came.
  bool ConnectServer(net::HttpTransport& transport, zentrix::WebURL& url, const Velora::string& host, uint16_t port);
  // The request, connection and root handles, in this order.
  void CloseAll(net::HttpTransport& transport);
  // The request handle alone, once its response is read.
  void CloseRequest(net::HttpTransport& transport);
};

// Gives up what the stream holds of a response that did not complete.
void RewindStream(std::ostream& stream);

}  // namespace Velora::Services::HTTP
