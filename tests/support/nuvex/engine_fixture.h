// An initialised engine on a fresh device root, a way to build movies from
// sources written by the test, and the engine's traces collected.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lua.hpp"
#include "platform/nuvex/component.h"
#include "platform/nuvex/debug.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/stage.h"
#include "tests/support/device_fixture.h"

namespace velora::testing {

// Every text traced while it lives, as UTF-8.
class TraceCollector {
 public:
  TraceCollector();
  ~TraceCollector();
  TraceCollector(const TraceCollector&) = delete;
  TraceCollector& operator=(const TraceCollector&) = delete;

  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  nuvex::ConnectionId connection_;
  std::vector<std::string> texts_;
};

class EngineTest : public DeviceTest {
 protected:
  EngineTest();
  ~EngineTest() override;

  // Writes the files (path relative to the movie folder -> content) into
  // fs/Sources/<name>/, packs them with velora-movie's packing into
  // fs/Movies/<name>.nuvex and answers that file's CE path.
  std::u16string BuildMovie(const std::string& name, const std::map<std::string, std::string>& files);

  // The movie most tests use, at \Movies\home.nuvex (see kHomeMovie).
  std::u16string BuildHomeMovie();

  // The host path of a file under the device's fs/.
  std::filesystem::path HostPath(const std::string& relative) const;

  nuvex::GLESStage stage_;
  nuvex::RenderContext context_;
  TraceCollector traces_;
};

// The home movie loaded in en-us, with its docks at hand.
class HomeMovieTest : public EngineTest {
 protected:
  HomeMovieTest();

  // A new component, owned by the test, attached last to `parent` and clipped
  // to a character of "Gizmos".
  nuvex::Component& Add(nuvex::Asset& parent, const char16_t* character = u"Recorder");
  // What the Recorder clips noted so far.
  std::string Events() const;
  bool Frame();

  std::shared_ptr<nuvex::Movie> movie_ = std::make_shared<nuvex::Movie>();
  nuvex::Asset* gizmoDock_ = nullptr;
  nuvex::Asset* modalDock_ = nullptr;
  std::vector<std::unique_ptr<nuvex::Component>> components_;
};

// Sources of the home movie: docks GizmoDock and ModalDock; library "Gizmos"
// with "Recorder" (each clip names itself R1, R2 ... in creation order and
// notes every handler call in the global `events`; it takes input when
// `takers[name]` is true), "Broken" (sets an OnKey that fails, then fails
// itself) and "Request" (notes the global `_request` it finds); locales
// en-us and de-de.
extern const std::map<std::string, std::string> kHomeMovie;

// A global of the state as text ("nil" for nil), for checking what scripts did.
std::string GlobalText(lua_State* L, const char* name);

// Runs a line of Lua in the state; fails the test on an error.
void RunLua(lua_State* L, const std::string& code);

}  // namespace velora::testing
