/*
 * Builds the "machine_status_svc" module from the declarations of the shared out-param and colour
 * classes, the machine status, the ring tones and the communications settings. The module is built
 * once and opened into each Lua state that loads it.
 */
#include "services/machine_status/swig/machine_status_script_module.h"

#include "services/common/out_param_class.h"
#include "services/machine_status/swig/machine_status_class.h"
#include "services/machine_status/swig/ringtone_classes.h"
#include "services/machine_status/swig/settings_classes.h"
#include "swig/nuvex/color_class.h"

namespace {

// The function-local static is initialised by the lambda on the first call only, and C++ makes
// that initialisation happen once even if several threads call at the same time.
velora::swig::Module& MachineStatusModule() {
  static velora::swig::Module module = [] {
    velora::swig::Module m("machine_status_svc");
    DeclareOutParamBool(m);
    Velora::bindings::DeclareColor(m);
    Velora::Services::DeclareMachineStatus(m);
    Velora::Services::Ringtones::DeclareRingtones(m);
    Velora::Services::CommunicationsSettings::DeclareCommunicationsSettings(m);
    return m;
  }();
  return module;
}

}  // namespace

// Every state that opens the module shares the single declaration built above.
int luaopen_machine_status_svc(lua_State* L) { return MachineStatusModule().Open(L); }
