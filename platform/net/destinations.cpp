/*
 * Looks up a destination identifier in kDestinations and answers its short name, or none when
 * absent.
 */
#include "platform/net/destinations.h"

#include <algorithm>

namespace net {

std::optional<std::string_view> DestinationName(std::u16string_view identifier) {
  const auto found = std::ranges::find(kDestinations, identifier, &Destination::identifier);
  if (found == kDestinations.end()) return std::nullopt;
  return found->name;
}

}  // namespace net
