/*
 * Makes an object visible to the scripts of one or more movies as a global named by GetName.
 * PublishTo hooks a movie's script-state event, so each Lua state it reports gets the global set.
 * WithdrawFrom and the destructor remove those hooks.
 */
#include "application/pages/script_instance.h"

#include <algorithm>

#include "platform/ce/text.h"

namespace Velora {

ScriptInstance::~ScriptInstance() {
  for (const auto& [movie, connection] : m_publications) movie->OnScriptState().Disconnect(connection);
}

void ScriptInstance::PublishTo(nuvex::Movie& movie) {
  const nuvex::ConnectionId connection = movie.OnScriptState().Connect([this](lua_State* L) { Publish(L); });
  m_publications.emplace_back(&movie, connection);
}

void ScriptInstance::WithdrawFrom(nuvex::Movie& movie) {
  // Only the first matching publication is removed, so a movie published to twice needs two
  // withdrawals.
  const auto at = std::find_if(m_publications.begin(), m_publications.end(), [&movie](const auto& publication) {
    return publication.first == &movie;
  });
  if (at == m_publications.end()) return;
  movie.OnScriptState().Disconnect(at->second);
  m_publications.erase(at);
}

void ScriptInstance::Publish(lua_State* L) {
  const Velora::string& name = GetName();
  // Lua globals are named in UTF-8, so the UTF-16 name is converted first.
  const std::string global = ce::Utf16ToUtf8({name.c_str(), static_cast<size_t>(name.length())});
  PushInstance(L);
  lua_setglobal(L, global.c_str());
}

void ScriptInstance::PushInstance(lua_State* L) { zentrix::PushScriptObject(L, GetScriptObject()); }

}  // namespace Velora
