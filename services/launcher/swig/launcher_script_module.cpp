#include "services/launcher/swig/launcher_script_module.h"

#include <type_traits>

#include "platform/nuvex/asset.h"
#include "platform/nuvex/component.h"
#include "services/launcher/launch_manager.h"
#include "services/launcher/player_controller.h"
#include "services/machine_status/swig/watched_value_class.h"
#include "swig/lists/collection_binding.h"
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

namespace launcher = Zeq::Services::Launcher;

template <class Item>
void ReleaseShare(void* share) {
  delete static_cast<std::shared_ptr<Item>*>(share);
}

// An element of the list stays the script's after a re-read drops it or a
// shrink: the script object holds a share of it. Outside the list the
// collection's empty item, which lives as long as the collection.
template <class Item>
int GetListedItem(lua_State* L) {
  auto* collection = velora::swig::ToObject<launcher::LICollection<Item>>(L, 1);
  if (collection == nullptr) velora::swig::InvalidArgument(L, 1);
  if (!lua_isnumber(L, 2)) velora::swig::InvalidArgument(L, 2);
  const uint32_t index = velora::swig::Arg<uint32_t>::Get(L, 2);
  std::shared_ptr<Item> listed = collection->GetShared(index);
  if (!listed) {
    velora::swig::PushDependent(L, collection->GetItem(index));
    return 1;
  }
  Item* item = listed.get();
  SWIG_Lua_NewPointerObj(
      L, item, velora::swig::TypeOf<Item>(), 1, ReleaseShare<Item>, new std::shared_ptr<Item>(std::move(listed)));
  return 1;
}

// The engine node a page's preview goes under: a group or a component of
// the engine; nil is no node (false), anything else a wrong argument. A node
// that went is no node either.
int AttachPreview(lua_State* L) {
  const auto* item = velora::swig::ToObject<launcher::VeloraItem>(L, 1);
  if (item == nullptr) velora::swig::InvalidArgument(L, 1);
  nuvex::Asset* parent = nullptr;
  if (velora::swig::IsObject<nuvex::Component>(L, 2)) {
    parent = velora::swig::ToObject<nuvex::Component>(L, 2);
  } else if (velora::swig::IsObject<nuvex::Group>(L, 2)) {
    parent = velora::swig::ToObject<nuvex::Group>(L, 2);
  } else if (!lua_isnil(L, 2)) {
    velora::swig::InvalidArgument(L, 2);
  }
  lua_pushboolean(L, nuvex::Asset::IsAlive(parent) && item->Attach(parent) ? 1 : 0);
  return 1;
}

// An item class with the base operations every item has, and its manager
// with the list it hands out.
template <class Item, class Builder, class... ConstructorArguments>
velora::swig::ClassBuilder<launcher::LaunchManager<Item, Builder>> DeclareList(velora::swig::Module& m,
                                                                               const std::string& item,
                                                                               const std::string& collection,
                                                                               const std::string& manager) {
  using Manager = launcher::LaunchManager<Item, Builder>;
  const std::string native = "Zeq::Services::Launcher::" + item;
  auto itemClass = m.Class<Item>(m.Keep(item), m.Keep(native))
                       .template Base<launcher::LaunchItem>()
                       .template Constructor<ConstructorArguments...>()
                       .template Method<&Item::GetName>("GetName")
                       .template Method<&Item::SetName>("SetName")
                       .template Method<&Item::GetIndex>("GetIndex")
                       .template Method<&Item::SetIndex>("SetIndex")
                       .template Method<&Item::Launch>("Launch");
  if constexpr (std::is_same_v<Item, launcher::VeloraItem>) itemClass.Method("Attach", AttachPreview);
  Velora::bindings::DeclareCollection<Item>(m, item, native);
  m.Class<launcher::LICollection<Item>>(m.Keep(collection),
                                        m.Keep("Zeq::Services::Launcher::LICollection<" + native + ">"))
      .template Base<Velora::ICollection<Item>>()
      .Method("GetItem", GetListedItem<Item>);
  return m.Class<Manager>(m.Keep(manager), m.Keep("Zeq::Services::Launcher::" + manager))
      .template Static<&Manager::Instance>("Instance")
      .template Method<&Manager::GetLaunchItems>("GetLaunchItems")
      .template Method<&Manager::Update>("Update")
      .template Event<&Manager::OnUpdate>("OnUpdate");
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
    m.Class<launcher::LaunchItem>("LaunchItem", "Zeq::Services::Launcher::LaunchItem");
    DeclareList<launcher::ProgramFolderItem, launcher::ProgramFolderBuilder, Velora::string, Velora::string>(
        m, "ProgramFolderItem", "ProgramFolderItemCollection", "ProgramFolderManager");
    DeclareList<launcher::CompositeItem, launcher::CompositeBuilder>(
        m, "CompositeItem", "CompositeCollection", "CompositeManager");
    DeclareList<launcher::VeloraItem, launcher::VeloraBuilder>(
        m, "VeloraItem", "VeloraItemCollection", "VeloraManager");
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
