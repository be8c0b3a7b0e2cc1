// The device's data network as its radio has it, kept on the device root
// under HKEY_LOCAL_MACHINE "Software\Velora\Device\Net" so that every
// process sees one state and the device tool can change it:
//   "State"            REG_SZ "up", "down" or "suspended" (up when absent)
//   "Proxy"            REG_SZ "http|socks4|socks5 SERVER" (none when absent or "none")
//   "FailDestinations" REG_SZ destination names separated by spaces
//   "DelayMs"          REG_DWORD, how long each connect attempt takes to answer
//   "CAFile"           REG_SZ, a host file of extra trusted certificates for HTTPS
//   "Links"            REG_SZ the phone's data links, "cellular" when absent:
//                      words cellular|nic|bluetooth|modem|desktop, each with
//                      ":noip" when the link has no address; "none" for none
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/connection_manager.h"

namespace net {

inline constexpr char16_t kDeviceNetKey[] = u"Software\\Velora\\Device\\Net";

enum class LinkState { Up, Down, Suspended };

struct DeviceNetState {
  LinkState link = LinkState::Up;
  std::optional<ProxyInfo> proxy;
  std::vector<std::string> failingDestinations;  // short names (destinations.h)
  uint32_t delayMs = 0;
  std::vector<LinkStatus> links{{kLinkCellular, true}};
};

// Unreadable values read as their defaults.
DeviceNetState ReadDeviceNetState();

// "up", "down", "suspended" and back.
std::string_view LinkStateName(LinkState link);
std::optional<LinkState> ParseLinkState(std::string_view text);

// "none", or the proxy's type name and server; and back (a server is one
// word: no spaces).
std::string ProxyText(const std::optional<ProxyInfo>& proxy);
// The outer optional is empty for text that is not a proxy.
std::optional<std::optional<ProxyInfo>> ParseProxyText(std::string_view text);

// "cellular nic:noip" and back; "none" for no link. The outer optional is
// empty for text that is not a list of links.
std::string LinksText(const std::vector<LinkStatus>& links);
std::optional<std::vector<LinkStatus>> ParseLinksText(std::string_view text);
// The word of one link's type, "type N" for one without a word.
std::string LinkTypeName(uint32_t type);

// Each write answers whether the registry took it; when it did not, the
// registry's error (ERROR_DISK_FULL, ERROR_WRITE_PROTECT ...) is the thread's
// last error.
bool WriteLinkState(LinkState link);
bool WriteProxy(const std::optional<ProxyInfo>& proxy);
bool WriteFailingDestinations(const std::vector<std::string>& names);
bool WriteDelay(uint32_t delayMs);
bool WriteLinks(const std::vector<LinkStatus>& links);

// The extra certificates file for HTTPS, when the device names one.
std::optional<std::string> ReadCertificateFile();

}  // namespace net
