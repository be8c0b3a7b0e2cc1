#include "application/program/service_modules.h"

#include <array>

#include "services/cril/swig/cril_script_module.h"
#include "services/launcher/swig/launcher_script_module.h"
#include "services/shell_notify_icon/swig/shell_notify_icon_script_module.h"

namespace Velora::Program {
namespace {

// In the order the loaders are registered; each service module joins the
// table when it is built (until then `require` of it fails as Lua's does).
constexpr std::array kServiceModules{
    ServiceModule{"launcher_svc", &luaopen_launcher_svc},
    ServiceModule{"cril_svc", &luaopen_cril_svc},
    ServiceModule{"shellnotifyicon_svc", &luaopen_shellnotifyicon_svc},
};

}  // namespace

std::span<const ServiceModule> ServiceModules() { return kServiceModules; }

}  // namespace Velora::Program
