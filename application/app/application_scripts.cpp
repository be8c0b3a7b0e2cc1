// The application as scripts find it in every movie's Lua state.
#include "application/app/application.h"
#include "application/pages/movie_script_state.h"
#include "platform/ce/text.h"
#include "swig/runtime/binding_types.h"

namespace Velora {

zentrix::SwigScriptObject Application::GetScriptObject() { return {velora::swig::TypeOf<Application>(), this, false}; }

void Application::InstallScriptModules(lua_State* L) { Velora::InstallScriptModules(L); }

void Application::InstallApplicationGlobal(lua_State* L) {
  const std::string name = ce::Utf16ToUtf8({m_name.c_str(), static_cast<size_t>(m_name.length())});
  zentrix::PushScriptObject(L, GetScriptObject());
  lua_setglobal(L, name.c_str());
}

}  // namespace Velora
