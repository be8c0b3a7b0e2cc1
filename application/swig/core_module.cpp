#include "application/swig/core_module.h"

#include "application/app/application.h"
#include "application/swig/dialog_bindings.h"
#include "application/swig/shell_bindings.h"
#include "application/swig/list_bindings.h"
#include "swig/runtime/binding_module.h"

namespace {

velora::swig::Module MakeCoreModule() {
  velora::swig::Module module("core");
  module.Class<Velora::Application>("Application", "Velora::Application")
      .Method<&Velora::Application::GetDialogManager>("GetDialogManager")
      .Attribute<&Velora::Application::GetDialogManager>("DialogManager");
  Velora::bindings::DeclareDialogClasses(module);
  Velora::bindings::DeclareShellFunctions(module);
  Velora::bindings::DeclareListClasses(module);
  return module;
}

velora::swig::Module& CoreModule() {
  static velora::swig::Module module = MakeCoreModule();
  return module;
}

}  // namespace

int luaopen_core(lua_State* L) { return CoreModule().Open(L); }
