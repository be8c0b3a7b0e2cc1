// The stored settings a connection follows: HKCU "Software\Zeq\Velora"
// "HTTP.OverrideFlags" and "HTTP.IgnoreProxy", and the permanent store's
// "AllowLocalHostProxy". Read afresh each time, from any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace Velora::Services {

// The flags that replace a request's own, when set.
std::optional<uint32_t> ReadOverrideFlags();
// The stored choice about the platform's proxy: 1 never to use it; 0 when
// absent.
uint32_t ReadIgnoreProxy();
void WriteIgnoreProxy(bool ignore);
// True when a SOCKS proxy on the loopback host is accepted as it is.
bool ReadAllowLocalHostProxy();

}  // namespace Velora::Services
