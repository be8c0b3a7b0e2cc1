#include "services/net/destination_loop.h"

#include <string_view>

#include "platform/net/destinations.h"
#include "services/net/connection_settings.h"

namespace Velora::Services {
namespace {

// A handle when the attempt connected; any other handle is released first.
net::ConnectionHandle Attempt(net::ConnectionManagerApi& api, uint32_t flags, std::u16string_view destination,
                              uint32_t param) {
  const net::EstablishResult result =
      api.EstablishSync(flags, destination, net::kPriorityUserInteractive, param, kConnectTimeout);
  if (result.ok && result.handle != net::kNoConnection && result.status == net::kStatusConnected) {
    return result.handle;
  }
  if (result.handle != net::kNoConnection) api.Release(result.handle);
  return net::kNoConnection;
}

// A SOCKS proxy on the loopback host cannot be reached through the
// platform's link, so such a connection is asked again for an HTTP proxy.
// The test is a case-sensitive substring test: stored proxies may rely on it.
bool IsLoopbackSocksProxy(const net::ProxyInfo& proxy) {
  if (proxy.type != net::kProxySocks4 && proxy.type != net::kProxySocks5) return false;
  return proxy.server.find(u"localhost") != std::u16string::npos ||
         proxy.server.find(u"127.0.0.1") != std::u16string::npos;
}

}  // namespace

net::ConnectionHandle EstablishAnyDestination(net::ConnectionManagerApi& api, uint32_t param) {
  for (const net::Destination& destination : net::kDestinations) {
    const uint32_t flags = ReadOverrideFlags().value_or(kDefaultRequestFlags);
    const net::ConnectionHandle handle = Attempt(api, flags, destination.identifier, param);
    if (handle == net::kNoConnection) continue;
    if (ReadAllowLocalHostProxy()) return handle;
    const std::optional<net::ProxyInfo> proxy = api.QueryProxy(handle);
    if (!proxy || !IsLoopbackSocksProxy(*proxy)) return handle;
    api.Release(handle);
    const net::ConnectionHandle retried = Attempt(api, net::kProxyHttp, destination.identifier, param);
    if (retried != net::kNoConnection) return retried;
  }
  return net::kNoConnection;
}

}  // namespace Velora::Services
