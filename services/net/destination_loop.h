// The connect worker's search for a data connection: each destination
// network in turn, as the stored settings ask, keeping the first that
// connects with a proxy the program can use.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/net/connection_manager.h"

namespace Velora::Services {

// Connection requests give up after this long.
inline constexpr std::chrono::milliseconds kConnectTimeout{60000};
// The proxies a request accepts unless the settings override them.
inline constexpr uint32_t kDefaultRequestFlags = net::kProxyHttp | net::kProxySocks4 | net::kProxySocks5;

// The handle of the connection taken, or kNoConnection when every
// destination failed. `param` goes with each request (the connection id).
// Every handle of an attempt that is not kept is released.
net::ConnectionHandle EstablishAnyDestination(net::ConnectionManagerApi& api, uint32_t param);

}  // namespace Velora::Services
