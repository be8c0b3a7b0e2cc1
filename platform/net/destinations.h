// The four destination networks in the order a connection tries them, with
// the short names the device's network state and its log use.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/net/connection_manager.h"

namespace net {

struct Destination {
  std::u16string_view identifier;
  std::string_view name;
};

inline constexpr std::array<Destination, 4> kDestinations = {{{kDestinationInternet, "internet"},
                                                              {kDestinationCorporate, "corporate"},
                                                              {kDestinationWap, "wap"},
                                                              {kDestinationSecureWap, "securewap"}}};

// The short name of an identifier; none for one the platform does not know.
std::optional<std::string_view> DestinationName(std::u16string_view identifier);

}  // namespace net
