// The phone's connection manager: it brings up a data connection to one of
// the destination networks, answers the proxy a connection should use and
// tells each connection's owner when the connection's status changes. Calls
// block their caller (a worker thread); every implementation is safe to use
// from several threads at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// The platform's published identifiers of the destination networks.
inline constexpr char16_t kDestinationInternet[] = u"{436EF144-B4FB-4863-A041-8F905A62C572}";
inline constexpr char16_t kDestinationCorporate[] = u"{A1182988-0D73-439E-87AD-2A5B369F808B}";
inline constexpr char16_t kDestinationWap[] = u"{7022E968-5A97-4051-BC1C-C578E2FBA5D9}";
inline constexpr char16_t kDestinationSecureWap[] = u"{F28D1F74-72BE-4394-A4A7-4E296219390C}";

// The proxies a request accepts, and the type of the proxy a connection has.
constexpr uint32_t kProxyHttp = 0x1;
constexpr uint32_t kProxyWap = 0x2;
constexpr uint32_t kProxySocks4 = 0x4;
constexpr uint32_t kProxySocks5 = 0x8;

// Connection statuses, as the platform numbers them.
constexpr uint32_t kStatusUnknown = 0x00;
constexpr uint32_t kStatusConnected = 0x10;
constexpr uint32_t kStatusSuspended = 0x11;
constexpr uint32_t kStatusDisconnected = 0x20;
constexpr uint32_t kStatusConnectionFailed = 0x21;
constexpr uint32_t kStatusWaitingForPhone = 0x25;
constexpr uint32_t kStatusPhoneOff = 0x26;
// The bits of the statuses that say a connection is down, and of those that
// say it waits to come up.
constexpr uint32_t kStatusDisconnectedBits = 0xAF;
constexpr uint32_t kStatusWaitingBits = 0x40;

// The request's priority for an interactive user.
constexpr uint32_t kPriorityUserInteractive = 0x8000;

using ConnectionHandle = uint32_t;
// The platform's -1: no connection was made.
constexpr ConnectionHandle kNoConnection = 0xFFFFFFFF;

struct EstablishResult {
  bool ok = false;  // the call itself succeeded
  ConnectionHandle handle = kNoConnection;
  uint32_t status = kStatusUnknown;
};

// The types of the phone's data links, as the platform numbers them.
constexpr uint32_t kLinkCellular = 1;
constexpr uint32_t kLinkNetworkCard = 2;
constexpr uint32_t kLinkBluetooth = 3;
constexpr uint32_t kLinkModem = 4;
constexpr uint32_t kLinkDesktopPassThrough = 7;

// One data link of the detailed status.
struct LinkStatus {
  uint32_t type = kLinkCellular;
  bool hasIp = false;  // the link has an IP address list
  bool operator==(const LinkStatus&) const = default;
};

struct ProxyInfo {
  uint32_t type = kProxyHttp;  // kProxyHttp, kProxySocks4 or kProxySocks5
  std::u16string server;       // "host:port" or a host name
  bool operator==(const ProxyInfo&) const = default;
};

// A held connection's new status, with the parameter its request carried.
using StatusListener = std::function<void(uint32_t param, uint32_t status)>;

class ConnectionManagerApi {
 public:
  virtual ~ConnectionManagerApi() = default;

  // True once the platform can take requests; waits at most `timeout`.
  virtual bool ApiReady(std::chrono::milliseconds timeout) = 0;
  // Connects to the destination network (one of the identifiers above). A
  // handle may come back with a status other than connected: the caller
  // must release it.
  virtual EstablishResult EstablishSync(uint32_t flags, std::u16string_view destination, uint32_t priority,
                                        uint32_t param, std::chrono::milliseconds timeout) = 0;
  // Gives the connection back (the platform may keep the link up a while).
  virtual void Release(ConnectionHandle handle) = 0;
  // The proxy of a held connection; none when it has none or the handle is
  // not held.
  virtual std::optional<ProxyInfo> QueryProxy(ConnectionHandle handle) = 0;
  // The listener hears each status change of every connection held through
  // this object, on a platform thread. An empty one stops the reports: once
  // this returns, the one replaced is not called again.
  virtual void SetStatusListener(StatusListener listener) = 0;
  // Every data link the phone has now; none when the query fails.
  virtual std::optional<std::vector<LinkStatus>> DetailedStatus() = 0;
};

}  // namespace net
