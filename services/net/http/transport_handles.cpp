/*
 * Opens and closes the three transport handles of one request. CloseOne zeroes each handle, so
 * closing one twice does nothing. OpenRoot must come before ConnectServer, which connects through
 * the root handle.
 */
#include "services/net/http/transport_handles.h"

#include <optional>
#include <string>

namespace Velora::Services::HTTP {
namespace {

void CloseOne(net::HttpTransport& transport, net::HttpHandle* handle) {
  if (*handle != 0) transport.Close(*handle);
  *handle = 0;
}

}  // namespace

bool TransportHandles::OpenRoot(net::HttpTransport& transport, IConnection& dataConnection,
                                net::HttpStatusCallback callback) {
  // Any earlier root is closed first, so calling OpenRoot again replaces it. The connection and
  // request handles are left as they are.
  CloseOne(transport, &root);
  const zentrix::optional<Velora::string> proxy = dataConnection.GetProxy();
  std::optional<std::u16string> proxyText;
  // An unset or empty proxy passes no proxy text, which the header describes as a direct
  // connection.
  if (proxy.set && proxy.value.length() != 0) proxyText = std::u16string(proxy.value.view());
  root = transport.Open(proxyText);
  if (root == 0) return false;
  transport.SetStatusCallback(root, std::move(callback));
  return true;
}

bool TransportHandles::ConnectServer(net::HttpTransport& transport, zentrix::WebURL& url, const Velora::string& host,
                                     uint16_t port) {
  // An open connection is kept as it is, even when the host or port differ.
  if (connection != 0) return true;
  const bool secure = url.GetKind() == zentrix::URL::kHttps;
  const Velora::string user = secure ? url.GetUserName() : Velora::string();
  const Velora::string password = secure ? url.GetPassword() : Velora::string();
  connection = transport.Connect(root, host.view(), port, user.view(), password.view());
  return connection != 0;
}

void TransportHandles::CloseAll(net::HttpTransport& transport) {
  for (net::HttpHandle* handle : {&request, &connection, &root}) CloseOne(transport, handle);
}

void TransportHandles::CloseRequest(net::HttpTransport& transport) { CloseOne(transport, &request); }

void RewindStream(std::ostream& stream) {
  // The error bits are cleared first, because seekp does nothing on a failed stream. Bytes already
  // written are not erased; later writes only overwrite them.
  stream.clear();
  stream.seekp(0);
}

}  // namespace Velora::Services::HTTP
