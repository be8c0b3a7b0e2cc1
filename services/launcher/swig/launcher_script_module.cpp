#include "services/launcher/swig/launcher_script_module.h"

#include "services/launcher/player_controller.h"
#include "services/machine_status/swig/watched_value_class.h"
#include "swig/runtime/binding_module.h"

namespace {

using Zeq::Services::Launcher::PlayerController;

// What a playback command answers a script: its result, held in an object
// the script owns, not a boolean (scripts learn the outcome from the
// watched values).
struct CommandResult {
  BOOL value;
};

PlayerController& Controller(lua_State* L) {
  PlayerController* controller = velora::swig::ToObject<PlayerController>(L, 1);
  if (controller == nullptr) velora::swig::InvalidArgument(L, 1);
  return *controller;
}

template <BOOL (PlayerController::*Command)()>
int PlaybackCommand(lua_State* L) {
  PlayerController& controller = Controller(L);
  velora::swig::PushOwned(L, new CommandResult{(controller.*Command)()});
  return 1;
}

// A method to scripts, a static function natively; the answer is a boolean.
int LaunchAudio(lua_State* L) {
  Controller(L);
  lua_pushboolean(L, PlayerController::LaunchAudio() == 1 ? 1 : 0);
  return 1;
}

velora::swig::Module& LauncherModule() {
  static velora::swig::Module module = [] {
    velora::swig::Module m("launcher_svc");
    m.Class<CommandResult>("BOOL", "BOOL");
    Velora::Services::DeclareWatchedValue<PlayerController::NumberValue>(
        m, "registryvalue_unsignedint", "Velora::Services::RegistryValue< unsigned int >");
    Velora::Services::DeclareWatchedValue<PlayerController::TextValue>(
        m, "registryvalue_unsignedstring", "Velora::Services::RegistryValue< Velora::string >");
    Velora::Services::DeclareWatchedValue<PlayerController::TimeValue>(
        m, "registryvalue_unsignedint_string", "Velora::Services::RegistryValue< unsigned int,Velora::string >");
    m.Class<PlayerController>("PlayerController", "Zeq::Services::Launcher::PlayerController")
        .Static<&PlayerController::Instance>("Instance")
        .Method("Play", PlaybackCommand<&PlayerController::Play>)
        .Method("Pause", PlaybackCommand<&PlayerController::Pause>)
        .Method("PlayNextSong", PlaybackCommand<&PlayerController::PlayNextSong>)
        .Method("PlayPreviousSong", PlaybackCommand<&PlayerController::PlayPreviousSong>)
        .Method<&PlayerController::IsNextSong>("IsNextSong")
        .Method<&PlayerController::IsPrevSong>("IsPrevSong")
        .Method<&PlayerController::IsAduioEngin>("IsAduioEngin")
        .Method("LaunchAudio", LaunchAudio)
        .Method<&PlayerController::LoadAllSongs>("LoadAllSongs")
        .Attribute<&PlayerController::GetTitle>("Title")
        .Attribute<&PlayerController::GetArtistName>("ArtistName")
        .Attribute<&PlayerController::GetRemainTime>("RemainTime")
        .Attribute<&PlayerController::GetDuration>("Duration")
        .Attribute<&PlayerController::GetPlayingIndex>("PlayingIndex")
        .Attribute<&PlayerController::GetStatus>("Status");
    return m;
  }();
  return module;
}

}  // namespace

int luaopen_launcher_svc(lua_State* L) { return LauncherModule().Open(L); }
