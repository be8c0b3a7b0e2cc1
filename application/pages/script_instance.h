// An object a movie's scripts find under a global name of its own while the
// movie shows it: a navigation's request as "_request", a dialog's as
// "_dialog". It is placed into every Lua state the movie reports from the
// moment it is published until it is withdrawn.
#pragma once

#include <utility>
#include <vector>

#include "foundation/lua/script_object.h"
#include "foundation/strings/bstring.h"
#include "platform/nuvex/event.h"
#include "platform/nuvex/movie.h"

namespace Velora {

class ScriptInstance : public zentrix::IGetScriptObject {
 public:
  virtual const Velora::string& GetName() const = 0;

  void PublishTo(nuvex::Movie& movie);
  void WithdrawFrom(nuvex::Movie& movie);

 protected:
  ScriptInstance() = default;
  ~ScriptInstance();
  // Pushes the object the global names; a reference unless the instance
  // says otherwise.
  virtual void PushInstance(lua_State* L);
  ScriptInstance(const ScriptInstance&) = delete;
  ScriptInstance& operator=(const ScriptInstance&) = delete;

 private:
  void Publish(lua_State* L);

  std::vector<std::pair<nuvex::Movie*, nuvex::ConnectionId>> m_publications;
};

}  // namespace Velora
