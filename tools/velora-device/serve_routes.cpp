#include <array>

#include "tools/velora-device/serve_route.h"

namespace velora::device {
namespace {

// One row a line, so that a new route is one line of its own.
// clang-format off
constexpr std::array kRoutes = {
    &kWeatherRoute,
    &kSuggestRoute,
};
// clang-format on

}  // namespace

std::span<const ServeRoute* const> ServeRoutes() { return kRoutes; }

}  // namespace velora::device
