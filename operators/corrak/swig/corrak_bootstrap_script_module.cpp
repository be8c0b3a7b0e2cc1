/*
 * Registers the bootstrap with the Lua scripting layer as the module corrak_bootstrap_svc: the
 * status enumeration under its names, and the class with its constructor, methods and two event
 * attributes. The module is built once, on first use, and luaopen_corrak_bootstrap_svc opens it in
 * each state that loads it. Scripts make a bootstrap through NewBootstrap, optionally passing a
 * log channel.
 */
#include "operators/corrak/swig/corrak_bootstrap_script_module.h"

#include "foundation/lua/lua_call.h"
#include "operators/corrak/corrak_bootstrap.h"
#include "services/common/out_param_class.h"
#include "swig/runtime/binding_module.h"

namespace {

using Velora::Services::CorrakBootstrap::CCorrakBootstrap;
namespace Status = Velora::Services::CorrakBootstrap::CorrakBootstrapStatus;

// The events are the object's own, which scripts may not replace: assigning
// one raises the immutable setter's own text rather than the runtime's
// "Attempt to set immutable variable" of read-only properties.
int ImmutableField(lua_State* L) { return SWIG_Lua_set_immutable(L); }

// A log channel object, or nil, or nothing.
int NewBootstrap(lua_State* L) {
  // Only a first argument is looked at; with none the log stays empty.
  Velora::Log::ScopedLogPtr log;
  if (lua_gettop(L) >= 1) log = velora::swig::ToObject<Velora::Log::IScopedLog>(L, 1);
  // Construction runs through CallNative, and the new object is pushed as the constructor's single
  // result.
  CCorrakBootstrap* bootstrap = zentrix::CallNative(L, [&log] { return new CCorrakBootstrap(log); });
  velora::swig::PushOwned(L, bootstrap);
  return 1;
}

velora::swig::Module& CorrakBootstrapModule() {
  // Built on the first call and reused by every Lua state that opens the module.
  static velora::swig::Module module = [] {
    velora::swig::Module m("corrak_bootstrap_svc");
    DeclareOutParamBool(m);
    // Scripts see the status values under these names, with the same numbers as the C++
    // enumeration.
    m.Enumeration<Status::Value>("CorrakBootstrapStatus",
                                 "Velora::Services::CorrakBootstrap::CorrakBootstrapStatus",
                                 {{"Idle", Status::Idle},
                                  {"Connecting", Status::Connecting},
                                  {"Connected", Status::Connected},
                                  {"SendingRequest", Status::SendingRequest},
                                  {"Redirect", Status::Redirect},
                                  {"ReceiveResponse", Status::ReceiveResponse},
                                  {"Closed", Status::Closed},
                                  {"Unknown", Status::Unknown},
                                  {"Error", Status::Error},
                                  {"Completed", Status::Completed},
                                  {"Disconnected", Status::Disconnected}});
    // Each public method is bound under its own name; the events are attributes whose getter
    // returns the object's own event.
    m.Class<CCorrakBootstrap>("CCorrakBootstrap", "Velora::Services::CorrakBootstrap::CCorrakBootstrap")
        .Constructor(NewBootstrap)
        .Method<&CCorrakBootstrap::Start>("Start")
        .Method<&CCorrakBootstrap::Stop>("Stop")
        .Method<&CCorrakBootstrap::SetTimeout>("SetTimeout")
        .Method<&CCorrakBootstrap::IsOnline>("IsOnline")
        .Method<&CCorrakBootstrap::IsUpdated>("IsUpdated")
        .Method<&CCorrakBootstrap::ConnectToNetwork>("ConnectToNetwork")
        .Method<&CCorrakBootstrap::GetRedirectURL>("GetRedirectURL")
        .Method<&CCorrakBootstrap::GetStatus>("GetStatus")
        .Method<&CCorrakBootstrap::GetMEID>("GetMEID")
        .Method<&CCorrakBootstrap::GetMSISDN>("GetMSISDN")
        .Method<&CCorrakBootstrap::GetNAI>("GetNAI")
        .Attribute("OnStatus", velora::swig::FieldGetter<&CCorrakBootstrap::OnStatus>, ImmutableField)
        .Attribute("OnCompletion", velora::swig::FieldGetter<&CCorrakBootstrap::OnCompletion>, ImmutableField);
    m.UseEvents();
    return m;
  }();
  return module;
}

}  // namespace

// The entry point Lua's loader calls for corrak_bootstrap_svc; each call opens the one shared
// module in the given state.
int luaopen_corrak_bootstrap_svc(lua_State* L) { return CorrakBootstrapModule().Open(L); }
