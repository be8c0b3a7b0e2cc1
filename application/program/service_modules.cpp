#include "application/program/service_modules.h"

#include <array>

namespace Velora::Program {
namespace {

// In the order the loaders are registered; each service module joins the
// table when it is built (until then `require` of it fails as Lua's does).
constexpr std::array<ServiceModule, 0> kServiceModules{};

}  // namespace

std::span<const ServiceModule> ServiceModules() { return kServiceModules; }

}  // namespace Velora::Program
