#include "application/program/service_modules.h"

#include <array>

#include "services/launcher/swig/launcher_script_module.h"

namespace Velora::Program {
namespace {

// In the order the loaders are registered; each service module joins the
// table when it is built (until then `require` of it fails as Lua's does).
constexpr std::array kServiceModules{
    ServiceModule{"launcher_svc", &luaopen_launcher_svc},
};

}  // namespace

std::span<const ServiceModule> ServiceModules() { return kServiceModules; }

}  // namespace Velora::Program
