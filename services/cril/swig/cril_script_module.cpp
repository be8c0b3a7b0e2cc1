/*
 * Builds the script module "cril_svc" once and opens it into each Lua state that asks for it,
 * declaring the operator logo class together with its value and event classes.
 */
#include "services/cril/swig/cril_script_module.h"

#include "services/common/out_param_class.h"
#include "services/cril/operator_logo.h"
#include "services/machine_status/swig/watched_value_class.h"
#include "swig/runtime/binding_module.h"

namespace {

using Zeq::Services::CRIL::OperatorLogoCustomization;

velora::swig::Module& CrilModule() {
  static velora::swig::Module module = [] {
    velora::swig::Module m("cril_svc");
    DeclareOutParamBool(m);
    Velora::Services::DeclareWatchedValue<Velora::Services::RegistryValue<unsigned int>>(
        m, "registryvalue_unsignedint", "Velora::Services::RegistryValue< unsigned int >");
    // Slot stores the class's type info in s_pvSwigType, which GetScriptObject uses when the event
    // hands this object to scripts.
    m.Class<OperatorLogoCustomization>("OperatorLogoCustomization", "Zeq::Services::CRIL::OperatorLogoCustomization")
        .Slot(&OperatorLogoCustomization::s_pvSwigType)
        .Constructor<>()
        .Method<&OperatorLogoCustomization::Init>("Init")
        .Attribute("OperatorName",
                   velora::swig::Method<&OperatorLogoCustomization::OperatorName, velora::swig::Dependent>,
                   SWIG_Lua_set_immutable)
        .Event<&OperatorLogoCustomization::OnLoadLogoComplete>("OnLoadLogoComplete");
    return m;
  }();
  return module;
}

}  // namespace

int luaopen_cril_svc(lua_State* L) { return CrilModule().Open(L); }
