/*
 * Gathers every service module's Lua name and open function into one constant array, fixed at
 * compile time from the modules' headers, and hands it out as a read-only span. The rows keep the
 * order in which their loaders are to be registered, so a new module goes where its loader should
 * come in that order. The array's element type and size are deduced from the initialiser, which
 * makes every row a ServiceModule; the check below pins the row count. Callers reach the rows only
 * through ServiceModules.
 */
#include "application/program/service_modules.h"

#include <array>

#include "operators/corrak/swig/corrak_bootstrap_script_module.h"
#include "operators/favourites/swig/my_kindred_script_module.h"
#include "operators/pellam/swig/pellam_script_module.h"
#include "operators/stocks/swig/stocks_script_module.h"
#include "operators/ticker/swig/ticker_script_module.h"
#include "operators/widgets/swig/kvl_script_module.h"
#include "services/contacts/swig/call_log_script_module.h"
#include "services/contacts/swig/contacts_script_module.h"
#include "services/cril/swig/cril_script_module.h"
#include "services/internet/favorites/swig/favorites_script_module.h"
#include "services/internet/search/swig/google_suggestion_script_module.h"
#include "services/internet/weather/swig/weather_script_module.h"
#include "services/launcher/swig/launcher_script_module.h"
#include "services/machine_status/swig/machine_status_script_module.h"
#include "services/media/camera_album/swig/camera_album_script_module.h"
#include "services/media/io/swig/io_script_module.h"
#include "services/media/swig/melvane_script_module.h"
#include "services/messaging/swig/messaging_script_module.h"
#include "services/shell_notify_icon/swig/shell_notify_icon_script_module.h"

namespace Velora::Program {
namespace {

// Every service module in the order its loader is registered, one row each.
// A module not built yet has no open function: its row registers nothing,
// so `require` of it fails as Lua's does until it is built.
constexpr std::array kServiceModules{
    ServiceModule{"io_svc", &luaopen_io_svc},
    ServiceModule{"machine_status_svc", &luaopen_machine_status_svc},
    ServiceModule{"messaging_svc", &luaopen_messaging_svc},
    ServiceModule{"weather_svc", &luaopen_weather_svc},
    ServiceModule{"contacts_database_svc", &luaopen_contacts_database_svc},
    ServiceModule{"call_log_database_svc", &luaopen_call_log_database_svc},
    ServiceModule{"melvane_svc", &luaopen_melvane_svc},
    ServiceModule{"camera_album_svc", &luaopen_camera_album_svc},
    ServiceModule{"pellam_svc", &luaopen_pellam_svc},
    ServiceModule{"MyKindred_manager_svc", &luaopen_MyKindred_manager_svc},
    ServiceModule{"favorites_svc", &luaopen_favorites_svc},
    ServiceModule{"launcher_svc", &luaopen_launcher_svc},
    ServiceModule{"RSSReader_svc", &luaopen_RSSReader_svc},
    ServiceModule{"cril_svc", &luaopen_cril_svc},
    ServiceModule{"corrak_bootstrap_svc", &luaopen_corrak_bootstrap_svc},
    ServiceModule{"shellnotifyicon_svc", &luaopen_shellnotifyicon_svc},
    ServiceModule{"KVL_svc", &luaopen_KVL_svc},
    ServiceModule{"KSTL_deep_svc", &luaopen_KSTL_deep_svc},
    ServiceModule{"google_suggestion_svc", &luaopen_google_suggestion_svc},
};
// The size is deduced from the rows, so adding or removing a module without also changing this
// number stops the build.
static_assert(kServiceModules.size() == 19);

}  // namespace

// The span views a static array, so it stays valid for the whole run and callers own nothing.
std::span<const ServiceModule> ServiceModules() { return kServiceModules; }

}  // namespace Velora::Program
