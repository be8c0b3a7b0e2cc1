// The Lua state of a loaded movie and the event that hands it to the program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "lua.hpp"
#include "platform/nuvex/event.h"

namespace nuvex {

class Movie;

// Each listener hears of the movie's state once, before any script of the
// movie runs after the listener connected: listeners connected before Load as
// soon as the state exists, before the main script; one connected later (a
// page showing a request, a dialog) just before the movie's next script runs,
// so that the scripts of the clips made from then on find what it installs.
class ScriptStateEvent {
 public:
  using Listener = std::function<void(lua_State*)>;

  ConnectionId Connect(Listener listener);
  void Disconnect(ConnectionId id);

  // Tells the listeners that have not heard of L yet.
  void Announce(lua_State* L);

 private:
  Event<lua_State*> event_;
};

// A movie's Lua state with the scripts' standard libraries
// (OpenScriptLibraries), the engine's table `nuvex` and the engine's error
// handler in its call context. Shared by the movie and by every clip made
// from the movie's characters, so that a clip never outlives the state its
// table lives in.
class ScriptState {
 public:
  // Null when the state cannot be made (memory).
  static std::shared_ptr<ScriptState> Create(std::shared_ptr<ScriptStateEvent> event);
  ~ScriptState();
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;

  lua_State* GetLuaState() const;

  void Announce();

  // Compiles a chunk and pushes it; a chunk that does not compile is traced
  // and nothing is pushed.
  bool LoadChunk(std::string_view source, const std::string& chunkName);

  // Announces the state, then calls the function below `argumentCount`
  // arguments, protected, with the engine's error handler. On success the
  // results are left on the stack; on failure the error has been traced and
  // nothing is left, and a native exception that a binding parked in the call
  // context during the call is thrown again here.
  bool Call(int argumentCount, int resultCount);

  // The movie whose state this is; null before its load and after it went.
  Movie* GetMovie() const { return movie_; }
  void SetMovie(Movie* movie) { movie_ = movie; }

  // Frames wanted by the scripts (nuvex.RequestFrames): uses up one and
  // answers true while any is left.
  bool TakeRequestedFrame();

 private:
  ScriptState(lua_State* L, std::shared_ptr<ScriptStateEvent> event);
  static int Prepare(lua_State* L);
  static int RequestFrames(lua_State* L);

  lua_State* L_;
  std::shared_ptr<ScriptStateEvent> event_;
  int32_t requestedFrames_ = 0;
  Movie* movie_ = nullptr;
};

}  // namespace nuvex
