/*
 * Reads and writes the device's network state as registry values under kDeviceNetKey, converting
 * each value to and from its text form. Small tables pair each link state, proxy type and link
 * type with its word, and each name and parse function walks its table in one direction.
 * ReadDeviceNetState starts from the struct defaults and replaces a field only when its value
 * reads and parses. Each write goes through Took, which leaves a registry failure as the thread's
 * last error.
 */
#include "platform/net/device_net_state.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>

#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"

namespace net {
namespace {

constexpr std::array<std::pair<LinkState, std::string_view>, 3> kLinkNames = {
    {{LinkState::Up, "up"}, {LinkState::Down, "down"}, {LinkState::Suspended, "suspended"}}};

constexpr std::array<std::pair<uint32_t, std::string_view>, 3> kProxyTypeNames = {
    {{kProxyHttp, "http"}, {kProxySocks4, "socks4"}, {kProxySocks5, "socks5"}}};

constexpr std::array<std::pair<uint32_t, std::string_view>, 5> kLinkTypeNames = {
    {{kLinkCellular, "cellular"},
     {kLinkNetworkCard, "nic"},
     {kLinkBluetooth, "bluetooth"},
     {kLinkModem, "modem"},
     {kLinkDesktopPassThrough, "desktop"}}};
constexpr std::string_view kNoIp = ":noip";

// Answers none when the value cannot be read or when the conversion to UTF-8 fails.
std::optional<std::string> ReadText(const char16_t* name) {
  std::u16string text;
  if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, kDeviceNetKey, name, &text))) return std::nullopt;
  return ce::TryUtf16ToUtf8(text);
}

// Whether the registry took a write; when not, its error is left as the
// thread's last error.
bool Took(HRESULT result) {
  if (SUCCEEDED(result)) return true;
  SetLastError(ce::FailureErrorOf(result));
  return false;
}

bool WriteText(const char16_t* name, std::string_view text) {
  return Took(RegistrySetString(HKEY_LOCAL_MACHINE, kDeviceNetKey, name, ce::Utf8ToUtf16(text).c_str()));
}

// Splits on whitespace and drops empty words: "  a  b " gives {"a", "b"}, and blank text gives no
// words.
std::vector<std::string> Words(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

DeviceNetState ReadDeviceNetState() {
  DeviceNetState state;
  if (const auto link = ReadText(u"State")) state.link = ParseLinkState(*link).value_or(LinkState::Up);
  // Proxy text that does not parse leaves no proxy, the same result as "none".
  if (const auto proxy = ReadText(u"Proxy")) state.proxy = ParseProxyText(*proxy).value_or(std::nullopt);
  if (const auto failing = ReadText(u"FailDestinations")) state.failingDestinations = Words(*failing);
  if (const auto links = ReadText(u"Links")) {
    // Links text that does not parse keeps the default of one cellular link with an address, not
    // an empty list.
    if (auto parsed = ParseLinksText(*links)) state.links = std::move(*parsed);
  }
  DWORD delay = 0;
  // A missing DelayMs keeps 0, which means no delay.
  if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kDeviceNetKey, u"DelayMs", &delay))) state.delayMs = delay;
  return state;
}

std::string_view LinkStateName(LinkState link) {
  for (const auto& [value, name] : kLinkNames) {
    if (value == link) return name;
  }
  // The loop matches each of the three enum values, so only a value outside the enum reaches this
  // and is named "up".
  return "up";
}

std::optional<LinkState> ParseLinkState(std::string_view text) {
  for (const auto& [value, name] : kLinkNames) {
    if (name == text) return value;
  }
  return std::nullopt;
}

std::string ProxyText(const std::optional<ProxyInfo>& proxy) {
  if (!proxy) return "none";
  for (const auto& [type, name] : kProxyTypeNames) {
    // A proxy whose type is not in the table writes as "none" and so reads back as no proxy.
    if (type == proxy->type) return std::string(name) + " " + ce::Utf16ToUtf8(proxy->server);
  }
  return "none";
}

std::optional<std::optional<ProxyInfo>> ParseProxyText(std::string_view text) {
  const std::vector<std::string> words = Words(text);
  // The single word "none" is a valid answer of no proxy: an engaged outer optional that holds an
  // empty inner one.
  if (words.size() == 1 && words[0] == "none") return std::optional<ProxyInfo>();
  // "http host:8080" has two words and passes this check; "http" alone, or any three words, is
  // rejected.
  if (words.size() != 2) return std::nullopt;
  const auto server = ce::TryUtf8ToUtf16(words[1]);
  if (!server) return std::nullopt;
  for (const auto& [type, name] : kProxyTypeNames) {
    // Type words must match exactly, so "HTTP" is rejected.
    if (name == words[0]) return std::optional<ProxyInfo>(ProxyInfo{type, *server});
  }
  return std::nullopt;
}

std::string LinkTypeName(uint32_t type) {
  for (const auto& [value, name] : kLinkTypeNames) {
    if (value == type) return std::string(name);
  }
  // The "type N" text does not parse back, since "type" is not a link word.
  return "type " + std::to_string(type);
}

std::string LinksText(const std::vector<LinkStatus>& links) {
  if (links.empty()) return "none";
  std::string text;
  for (const LinkStatus& link : links) {
    // Words are joined by single spaces, and the suffix marks a link without an address.
    text += (text.empty() ? "" : " ") + LinkTypeName(link.type) + (link.hasIp ? "" : std::string(kNoIp));
  }
  return text;
}

std::optional<std::vector<LinkStatus>> ParseLinksText(std::string_view text) {
  const std::vector<std::string> words = Words(text);
  // Only "none" standing alone is the empty list; "none" among other words fails as an unknown
  // type.
  if (words == std::vector<std::string>{"none"}) return std::vector<LinkStatus>();
  // Empty or blank text is not a list of links, so ReadDeviceNetState keeps its default.
  if (words.empty()) return std::nullopt;
  std::vector<LinkStatus> links;
  for (std::string_view word : words) {
    const bool noIp = word.ends_with(kNoIp);
    // The suffix is stripped before the lookup, so "nic:noip" finds "nic" with hasIp false.
    if (noIp) word.remove_suffix(kNoIp.size());
    const auto found = std::ranges::find(kLinkTypeNames, word, &std::pair<uint32_t, std::string_view>::second);
    if (found == kLinkTypeNames.end()) return std::nullopt;
    links.push_back(LinkStatus{found->first, !noIp});
  }
  return links;
}

bool WriteLinks(const std::vector<LinkStatus>& links) { return WriteText(u"Links", LinksText(links)); }

bool WriteLinkState(LinkState link) { return WriteText(u"State", LinkStateName(link)); }

bool WriteProxy(const std::optional<ProxyInfo>& proxy) { return WriteText(u"Proxy", ProxyText(proxy)); }

bool WriteFailingDestinations(const std::vector<std::string>& names) {
  std::string text;
  // An empty list writes an empty value, which reads back as no failing destinations.
  for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
  return WriteText(u"FailDestinations", text);
}

bool WriteDelay(uint32_t delayMs) {
  return Took(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kDeviceNetKey, u"DelayMs", delayMs));
}

std::optional<std::string> ReadCertificateFile() {
  auto file = ReadText(u"CAFile");
  // An empty value names no file, the same as an absent one.
  if (file && file->empty()) return std::nullopt;
  return file;
}

}  // namespace net
