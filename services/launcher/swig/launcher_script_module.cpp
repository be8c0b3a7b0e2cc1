/*
 * Builds the "launcher_svc" Lua module once and opens it into each state that loads it. For each
 * launch list, DeclareList registers the item class, its collection, generators and manager under
 * names from ListNames. The module also registers the icon loader, the player controller, watched
 * registry values and out-parameter types. Hand-written functions stand in for generated wrappers
 * where arguments need checking or where a shared native object must stay alive for the script.
 * For that, PushShare gives the script object its own heap share, which ReleaseShare frees.
 */
#include "services/launcher/swig/launcher_script_module.h"

#include <memory>
#include <type_traits>

#include "platform/nuvex/asset.h"
#include "platform/nuvex/component.h"
#include "platform/nuvex/list_item.h"
#include "platform/nuvex/vector3.h"
#include "platform/nuvex/vector3f.h"
#include "services/common/out_param_class.h"
#include "services/launcher/async_icon_loader.h"
#include "services/launcher/launch_manager.h"
#include "services/launcher/player_controller.h"
#include "services/machine_status/swig/watched_value_class.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"
#include "swig/runtime/binding_module.h"

namespace {

using Zeq::Services::Launcher::PlayerController;

// What a playback command answers a script: its result, held in an object
// the script owns, not a boolean (scripts learn the outcome from the
// watched values).
struct CommandResult {
  // The BOOL the player command returned, unchanged.
  BOOL value;
};

// Argument 1 must be a PlayerController; otherwise InvalidArgument reports argument 1.
PlayerController& Controller(lua_State* L) {
  PlayerController* controller = velora::swig::ToObject<PlayerController>(L, 1);
  if (controller == nullptr) velora::swig::InvalidArgument(L, 1);
  return *controller;
}

// One Lua function per command, chosen at compile time by the member pointer; the result is pushed
// as a new CommandResult handed to the script with PushOwned.
template <BOOL (PlayerController::*Command)()>
int PlaybackCommand(lua_State* L) {
  PlayerController& controller = Controller(L);
  velora::swig::PushOwned(L, new CommandResult{(controller.*Command)()});
  return 1;
}

// A method to scripts, a static function natively; the answer is a boolean.
int LaunchAudio(lua_State* L) {
  // Checked only so that a call without a controller as argument 1 is rejected like the other
  // methods; the controller itself is not used.
  Controller(L);
  // Only a result of exactly 1 is true; 0, 2 or any other value pushes false.
  lua_pushboolean(L, PlayerController::LaunchAudio() == 1 ? 1 : 0);
  return 1;
}

namespace launcher = Zeq::Services::Launcher;

template <class T>
void ReleaseShare(void* share) {
  // Called with the heap share given to SWIG_Lua_NewPointerObj; deleting it drops the script's
  // reference, and the object goes only if no other holder shares it.
  delete static_cast<std::shared_ptr<T>*>(share);
}

// A shared native object as a script object holding a share of its own, so
// that no later change of its holder frees it under the script; nil for none.
template <class T>
void PushShare(lua_State* L, std::shared_ptr<T> shared) {
  if (!shared) {
    lua_pushnil(L);
    return;
  }
  T* object = shared.get();
  // Scripts use the raw pointer, while the heap copy of the share travels along as data for
  // ReleaseShare, so the object lives until the script object is released.
  SWIG_Lua_NewPointerObj(
      L, object, velora::swig::TypeOf<T>(), 1, ReleaseShare<T>, new std::shared_ptr<T>(std::move(shared)));
}

// An element of the list stays the script's after a re-read drops it or a
// shrink. Outside the list the collection's empty item, which lives as long
// as the collection.
template <class Item>
int GetListedItem(lua_State* L) {
  auto* collection = velora::swig::ToObject<launcher::LICollection<Item>>(L, 1);
  if (collection == nullptr) velora::swig::InvalidArgument(L, 1);
  if (!lua_isnumber(L, 2)) velora::swig::InvalidArgument(L, 2);
  const uint32_t index = velora::swig::Arg<uint32_t>::Get(L, 2);
  // Example: for a collection of three items, index 1 yields a shared element, while index 5
  // yields no share and falls back to the empty item.
  std::shared_ptr<Item> listed = collection->GetShared(index);
  if (!listed) {
    velora::swig::PushDependent(L, collection->GetItem(index));
    return 1;
  }
  PushShare(L, std::move(listed));
  return 1;
}

// The item's icon, loaded first when it has none.
int GetIcon(lua_State* L) {
  launcher::LaunchItem* item = velora::swig::ToObject<launcher::LaunchItem>(L, 1);
  if (item == nullptr) velora::swig::InvalidArgument(L, 1);
  // The getter runs inside zentrix::CallNative, and its result goes through PushShare, so a null
  // icon reaches the script as nil.
  PushShare(L, zentrix::CallNative(L, [item] { return item->GetIcon(); }));
  return 1;
}

int GetLoaderImage(lua_State* L) {
  const auto* loader = velora::swig::ToObject<launcher::AsyncIconLoader>(L, 1);
  if (loader == nullptr) velora::swig::InvalidArgument(L, 1);
  // Also serves as the read-only Image attribute of AsyncIconLoader.
  PushShare(L, loader->GetImage());
  return 1;
}

// ProgramFolderItem() or ProgramFolderItem(name, path), texts or numbers.
int NewProgramFolderItem(lua_State* L) {
  // Only zero or two arguments are accepted; one or three raise the overload error.
  const int count = lua_gettop(L);
  if (count == 0) return velora::swig::Construct<launcher::ProgramFolderItem>(L);
  if (count == 2 && lua_isstring(L, 1) && lua_isstring(L, 2)) {
    return velora::swig::Construct<launcher::ProgramFolderItem, Velora::string, Velora::string>(L);
  }
  lua_pushstring(L, "No matching function for overloaded 'new_ProgramFolderItem'");
  return lua_error(L);
}

// nil for the item is no item: nothing is stored and nothing fires.
template <class Manager>
int UpdateItem(lua_State* L) {
  // The manager is checked before nil, so a bad manager raises an error even when the item is nil.
  if (velora::swig::ToObject<Manager>(L, 1) == nullptr) velora::swig::InvalidArgument(L, 1);
  if (lua_isnil(L, 2)) {
    lua_pushboolean(L, 0);
    return 1;
  }
  return velora::swig::Method<&Manager::Update>(L);
}

// The engine node a page's preview goes under: a group or a component of
// the engine; nil is no node (false), anything else a wrong argument. A node
// that went is no node either.
int AttachPreview(lua_State* L) {
  const auto* item = velora::swig::ToObject<launcher::VeloraItem>(L, 1);
  if (item == nullptr) velora::swig::InvalidArgument(L, 1);
  nuvex::Asset* parent = nullptr;
  // An object accepted as a Component is taken as one before Group is tried.
  if (velora::swig::IsObject<nuvex::Component>(L, 2)) {
    parent = velora::swig::ToObject<nuvex::Component>(L, 2);
  } else if (velora::swig::IsObject<nuvex::Group>(L, 2)) {
    parent = velora::swig::ToObject<nuvex::Group>(L, 2);
  } else if (!lua_isnil(L, 2)) {
    velora::swig::InvalidArgument(L, 2);
  }
  // Attach runs only after IsAlive accepts the parent; otherwise false is pushed.
  lua_pushboolean(L, nuvex::Asset::IsAlive(parent) && item->Attach(parent) ? 1 : 0);
  return 1;
}

// The script names of one item type's classes.
struct ListNames {
  // Script-visible names; generator and library go to GeneratorBinding, and the other three name
  // the item, collection and manager classes.
  const char* item;
  const char* collection;
  const char* manager;
  const char* generator;
  const char* library;
};

// An item class with the operations of its type, its collections, list
// generators and manager.
template <class Item, class Builder>
velora::swig::ClassBuilder<Item> DeclareList(velora::swig::Module& m, const ListNames& names) {
  using Manager = launcher::LaunchManager<Item, Builder>;
  // The native class name recorded for the classes, for example
  // "Zeq::Services::Launcher::ProgramItem", also embedded in the collection's "LICollection<... >"
  // name.
  const std::string native = std::string("Zeq::Services::Launcher::") + names.item;
  // Every item class gets the LaunchItem base and the common name, index and launch methods;
  // type-specific parts follow.
  auto itemClass = m.Class<Item>(names.item, m.Keep(native))
                       .template Base<launcher::LaunchItem>()
                       .template Method<&Item::GetName>("GetName")
                       .template Method<&Item::SetName>("SetName")
                       .template Method<&Item::GetIndex>("GetIndex")
                       .template Method<&Item::SetIndex>("SetIndex")
                       .template Method<&Item::Launch>("Launch");
  // Chosen at compile time: ProgramItem, OperatorItem and CompositeItem, all PathItem descendants,
  // gain the PathItem ancestor and its path and icon path methods.
  if constexpr (std::is_base_of_v<launcher::PathItem, Item>) {
    itemClass.template Ancestor<launcher::PathItem>()
        .template Method<&launcher::PathItem::GetPath>("GetPath")
        .template Method<&launcher::PathItem::SetPath>("SetPath")
        .template Method<&launcher::PathItem::GetIconPath>("GetIconPath")
        .template Method<&launcher::PathItem::SetIconPath>("SetIconPath");
  }
  if constexpr (std::is_same_v<Item, launcher::ProgramFolderItem>) {
    // ProgramFolderItem is not a PathItem, so its own path accessors are bound instead, with no
    // icon path.
    itemClass.template Method<&Item::GetPath>("GetPath").template Method<&Item::SetPath>("SetPath");
  }
  if constexpr (std::is_same_v<Item, launcher::CompositeItem>) {
    // Read-only is exposed as a method and an attribute; only a getter is bound.
    itemClass.template Method<&Item::GetReadOnly>("GetReadOnly").template Attribute<&Item::GetReadOnly>("ReadOnly");
  }
  // Attach is bound for VeloraItem only, through AttachPreview.
  if constexpr (std::is_same_v<Item, launcher::VeloraItem>) itemClass.Method("Attach", AttachPreview);
  Velora::bindings::DeclareCollection<Item>(m, names.item, native);
  // The collection's GetItem is replaced by GetListedItem so that listed elements carry their own
  // shares.
  m.Class<launcher::LICollection<Item>>(names.collection,
                                        m.Keep("Zeq::Services::Launcher::LICollection<" + native + " >"))
      .template Base<Velora::ICollection<Item>>()
      .Method("GetItem", GetListedItem<Item>);
  Velora::bindings::GeneratorBinding<Item>::DeclareAs(m, names.generator, names.library, native);
  // Update goes through UpdateItem so that nil counts as no item; OnUpdate is exposed as a script
  // event.
  m.Class<Manager>(names.manager, m.Keep(std::string("Zeq::Services::Launcher::") + names.manager))
      .template Static<&Manager::Instance>("Instance")
      .template Method<&Manager::GetLaunchItems>("GetLaunchItems")
      .Method("Update", UpdateItem<Manager>)
      .template Event<&Manager::OnUpdate>("OnUpdate");
  // The item class is returned so that each caller can add its own constructor and statics.
  return itemClass;
}

velora::swig::Module& LauncherModule() {
  // A function-local static: the module is declared once on first use, and every later open reuses
  // it.
  static velora::swig::Module module = [] {
    velora::swig::Module m("launcher_svc");
    // Playback command results appear to scripts as the class "BOOL".
    m.Class<CommandResult>("BOOL", "BOOL");
    // The player controller's three watched registry value types, each under its script name and
    // native name.
    Velora::Services::DeclareWatchedValue<PlayerController::NumberValue>(
        m, "registryvalue_unsignedint", "Velora::Services::RegistryValue< unsigned int >");
    Velora::Services::DeclareWatchedValue<PlayerController::TextValue>(
        m, "registryvalue_unsignedstring", "Velora::Services::RegistryValue< Velora::string >");
    Velora::Services::DeclareWatchedValue<PlayerController::TimeValue>(
        m, "registryvalue_unsignedint_string", "Velora::Services::RegistryValue< unsigned int,Velora::string >");
    // Bases that scripts never see as classes of their own.
    m.Type<launcher::PathItem>("Zeq::Services::Launcher::PathItem");
    m.Type<Velora::IO::AsyncTask>("Velora::IO::AsyncTask");
    m.Class<launcher::LaunchItem>("LaunchItem", "Zeq::Services::Launcher::LaunchItem")
        .Method("GetIcon", GetIcon)
        .Method<&launcher::LaunchItem::ClearIcon>("ClearIcon");
    // The same list declaration for each type; ProgramItem additionally exposes the process-wide
    // active index as statics.
    DeclareList<launcher::ProgramItem, launcher::ProgramBuilder>(
        m,
        {"ProgramItem", "ProgramItemCollection", "ProgramManager", "ProgramItemGenerator", "ProgramLibraryGenerator"})
        .Constructor<>()
        .Static<&launcher::ProgramItem::GetActiveIndex>("GetActiveIndex")
        .Static<&launcher::ProgramItem::SetActiveIndex>("SetActiveIndex");
    // Uses NewProgramFolderItem so that both constructor forms are accepted.
    DeclareList<launcher::ProgramFolderItem, launcher::ProgramFolderBuilder>(m,
                                                                             {"ProgramFolderItem",
                                                                              "ProgramFolderItemCollection",
                                                                              "ProgramFolderManager",
                                                                              "ProgramFolderGenerator",
                                                                              "ProgramFolderLibraryGenerator"})
        .Constructor(NewProgramFolderItem);
    DeclareList<launcher::VeloraItem, launcher::VeloraBuilder>(
        m, {"VeloraItem", "VeloraItemCollection", "VeloraManager", "VeloraItemGenerator", "VeloraLibraryGenerator"})
        .Constructor<>();
    DeclareList<launcher::OperatorItem, launcher::OperatorBuilder>(m,
                                                                   {"OperatorItem",
                                                                    "OperatorItemCollection",
                                                                    "OperatorManager",
                                                                    "OperatorItemGenerator",
                                                                    "OperatorLibraryGenerator"})
        .Constructor<>();
    DeclareList<launcher::PhoneItem, launcher::PhoneBuilder>(
        m, {"PhoneItem", "PhoneItemCollection", "PhoneManager", "PhoneItemGenerator", "PhoneLibraryGenerator"})
        .Constructor<>();
    DeclareList<launcher::CompositeItem, launcher::CompositeBuilder>(m,
                                                                     {"CompositeItem",
                                                                      "CompositeCollection",
                                                                      "CompositeManager",
                                                                      "CompositeItemGenerator",
                                                                      "CompositeLibraryGenerator"})
        .Constructor<>();
    // AsyncIconLoader derives from AsyncTask, whose OnComplete event it exposes; Image is made
    // immutable with SWIG_Lua_set_immutable, so scripts read the picture through GetImage or the
    // attribute.
    m.Class<launcher::AsyncIconLoader>("AsyncIconLoader", "Zeq::Services::Launcher::AsyncIconLoader")
        .Ancestor<Velora::IO::AsyncTask>()
        .Constructor<>()
        .Slot(&launcher::AsyncIconLoader::s_pvSwigType)
        .Method<&launcher::AsyncIconLoader::BeginLoadIcon>("BeginLoadIcon")
        .Method("GetImage", GetLoaderImage)
        .Attribute("Image", GetLoaderImage, SWIG_Lua_set_immutable)
        .Event<&Velora::IO::AsyncTask::OnComplete>("OnComplete");
    m.Type<nuvex::Image>("nuvex::Image");
    // Rows and vectors that script handlers answer through out-parameters;
    // their own classes, where they have any, come from other modules.
    m.Type<nuvex::IListItem>("nuvex::IListItem");
    m.Type<nuvex::Vector3>("nuvex::Vector3");
    m.Type<nuvex::Vector3F>("nuvex::Vector3F");
    // Out-parameter wrappers for booleans, list items and both vector types.
    DeclareOutParamBool(m);
    DeclareOutParam<nuvex::IListItem*>(m, "out_paramIListItemp_2", "out_param<nuvex::IListItem * >");
    DeclareOutParam<nuvex::Vector3>(m, "out_paramVector3_2", "out_param<nuvex::Vector3 >");
    DeclareOutParam<nuvex::Vector3F>(m, "out_paramVector3F_2", "out_param<nuvex::Vector3F >");
    // Play, Pause and song stepping return CommandResult objects through PlaybackCommand, and
    // LaunchAudio goes through its own function; the remaining methods and attributes are bound
    // directly.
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

// Lua's require calls luaopen_launcher_svc for the module "launcher_svc"; each call opens the one
// shared module into the given state.
int luaopen_launcher_svc(lua_State* L) { return LauncherModule().Open(L); }
