/*
 * Assembles the core script module from each group of bindings and exposes luaopen_core, which
 * opens that module in a Lua state.
 */
#include "application/swig/core_module.h"

#include "application/swig/application_bindings.h"
#include "application/swig/dialog_bindings.h"
#include "application/swig/download_bindings.h"
#include "application/swig/input_bindings.h"
#include "application/swig/list_bindings.h"
#include "application/swig/navigation_bindings.h"
#include "application/swig/query_bindings.h"
#include "application/swig/shell_bindings.h"
#include "application/swig/time_bindings.h"
#include "application/swig/timer_bindings.h"
#include "application/swig/xml_bindings.h"
#include "swig/runtime/binding_module.h"

namespace {

// A new group of bindings joins the module through one more call here.
velora::swig::Module MakeCoreModule() {
  velora::swig::Module module("core");
  Velora::bindings::DeclareApplicationClasses(module);
  Velora::bindings::DeclareNavigationClasses(module);
  Velora::bindings::DeclareInputClasses(module);
  Velora::bindings::DeclareTimeAndStoreClasses(module);
  Velora::bindings::DeclareXmlClasses(module);
  Velora::bindings::DeclareTimerClass(module);
  Velora::bindings::DeclareDownloadClass(module);
  Velora::bindings::DeclareQueryClasses(module);
  Velora::bindings::DeclareDialogClasses(module);
  Velora::bindings::DeclareShellFunctions(module);
  Velora::bindings::DeclareListClasses(module);
  return module;
}

velora::swig::Module& CoreModule() {
  // Built once on the first open and reused for every later Lua state, so the declarations run
  // only once per process.
  static velora::swig::Module module = MakeCoreModule();
  return module;
}

}  // namespace

// Returns what Open returns, which Lua reads as the number of values left on the stack.
int luaopen_core(lua_State* L) { return CoreModule().Open(L); }
