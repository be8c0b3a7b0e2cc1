/*
 * Builds the script module KVL_svc once and opens it into each Lua state that loads it. Widgets
 * and icons reach scripts as heap-held shared pointers, so a widget or icon a script holds stays
 * alive after GetAllWidgets fetches a new list or the manager is destroyed. The manager's
 * OpenWidget goes through a dispatcher that picks the one- or two-number form by argument count.
 * The manager's shared registry values are exposed as read-only attributes.
 */
#include "operators/widgets/swig/kvl_script_module.h"

#include <memory>

#include "operators/widgets/kvl_helper.h"
#include "operators/widgets/kvl_manager.h"
#include "services/common/out_param_class.h"
#include "services/machine_status/swig/watched_value_class.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"
#include "swig/nuvex/gles_text_class.h"
#include "swig/runtime/binding_module.h"

namespace {

using namespace Velora::Services::KvL;
using Velora::Services::DeclareWatchedValue;

constexpr char kNativeWidget[] = "Velora::Services::KvL::Widget";

template <class Held>
void ReleaseShare(void* share) {
  // Deletes the heap copy made by PushShared, which drops that one share.
  delete static_cast<std::shared_ptr<Held>*>(share);
}

// Pushes an object the script holds a share of, so that it outlives the list
// it was taken from.
template <class Held>
void PushShared(lua_State* L, std::shared_ptr<Held> held) {
  Held* pointer = held.get();
  // The heap copy keeps the object alive for as long as the script object holds it;
  // ReleaseShare<Held> is handed along to delete it.
  SWIG_Lua_NewPointerObj(
      L, pointer, velora::swig::TypeOf<Held>(), 1, ReleaseShare<Held>, new std::shared_ptr<Held>(std::move(held)));
}

// A widget of the manager's current list; an index at or beyond the count
// is a script error.
int GetListedWidget(lua_State* L) {
  auto* collection = velora::swig::ToObject<WidgetCollection>(L, 1);
  if (collection == nullptr) velora::swig::InvalidArgument(L, 1);
  const uint32_t index = velora::swig::Arg<uint32_t>::Get(L, 2);
  // This call is made for its debug line only; the widget pushed comes from GetShared.
  collection->GetItem(index);
  std::shared_ptr<Widget> widget = collection->GetShared(index);
  // With three widgets listed, index 3 yields null and raises "index 3 is beyond the 3 widgets"; a
  // manager that is already gone counts as zero widgets.
  if (!widget)
    return luaL_error(L,
                      "GetItem: index %d is beyond the %d widgets",
                      static_cast<int>(index),
                      static_cast<int>(collection->GetCount()));
  PushShared(L, std::move(widget));
  return 1;
}

// The icon stays the script's after the widget's list is fetched again.
int GetIcon(lua_State* L) {
  const auto* widget = velora::swig::ToObject<Widget>(L, 1);
  if (widget == nullptr) velora::swig::InvalidArgument(L, 1);
  // A widget without an icon gives nil rather than an empty image object.
  if (!widget->GetSharedIcon()) {
    lua_pushnil(L);
    return 1;
  }
  PushShared(L, widget->GetSharedIcon());
  return 1;
}

// This is the mode-only form: it passes index 0, so mode 3 here opens the first listed widget.
bool OpenWidgetMode(KvLManager& manager, int mode) { return manager.OpenWidget(mode, 0); }
bool OpenWidgetAt(KvLManager& manager, int mode, unsigned int index) { return manager.OpenWidget(mode, index); }

// The manager (or nil) and one or two numbers; nothing else.
int OpenWidget(lua_State* L) {
  using velora::swig::IsNumber;
  // Argument 1 is the manager and is not type-checked here. Two arguments pick OpenWidgetMode and
  // three pick OpenWidgetAt; a non-number in either numeric slot falls through to the error.
  const int count = lua_gettop(L);
  if (count == 2 && IsNumber(L, 2)) return velora::swig::Function<&OpenWidgetMode>(L);
  if (count == 3 && IsNumber(L, 2) && IsNumber(L, 3)) return velora::swig::Function<&OpenWidgetAt>(L);
  lua_pushstring(L, "No matching function for overloaded 'KvLManager_OpenWidget'");
  return lua_error(L);
}

// The values are the manager's own members, which scripts may not replace.
int ImmutableField(lua_State* L) { return SWIG_Lua_set_immutable(L); }

template <auto Field>
void SharedValue(velora::swig::ClassBuilder<KvLManager>& manager, const char* name) {
  // Scripts read the member through the getter and get the watched value object; assigning to the
  // attribute raises an error through ImmutableField.
  manager.Attribute(name, velora::swig::FieldGetter<Field>, ImmutableField);
}

void DeclareValues(velora::swig::Module& m) {
  // Registers the three RegistryValue instantiations that the manager's attributes return, each
  // under a script name and a native name.
  DeclareWatchedValue<KvLManager::Number>(
      m, "registryvalue_unsignedint", "Velora::Services::RegistryValue< unsigned int >");
  DeclareWatchedValue<KvLManager::Status>(
      m,
      "registryvalue_unsignedint_widgetmanagerstatus",
      "Velora::Services::RegistryValue< unsigned int,Velora::Services::KvL::TWidget::WIDGETMANAGER_STATUS >");
  DeclareWatchedValue<KvLManager::Text>(m, "registryvalue_string", "Velora::Services::RegistryValue< Velora::string >");
}

void DeclareWidgets(velora::swig::Module& m) {
  // Image is registered so the icons that GetIcon pushes have a script type.
  m.Class<nuvex::Image>("Image", "nuvex::Image");
  m.Class<Widget>("Widget", kNativeWidget).Method("GetIcon", GetIcon).Method<&Widget::GetWidgetID>("GetWidgetID");
  Velora::bindings::DeclareCollection<Widget>(m, "Widget", kNativeWidget);
  // GetItem is replaced by GetListedWidget so that scripts receive shares rather than pointers
  // into the list.
  m.Class<WidgetCollection>("WidgetCollection", "Velora::Services::KvL::WidgetCollection")
      .Base<Velora::ICollection<Widget>>()
      .Method("GetItem", GetListedWidget);
  Velora::bindings::GeneratorBinding<Widget>::Declare(m, "Widget", kNativeWidget);
}

void DeclareManager(velora::swig::Module& m) {
  m.Class<TWidget>("TWidget", "Velora::Services::KvL::TWidget");
  m.Integer("TWidget_STATUS_OK", TWidget::STATUS_OK);
  m.Integer("TWidget_STATUS_SHUTDOWN", TWidget::STATUS_SHUTDOWN);
  m.Integer("TWidget_STATUS_EXCEPTION", TWidget::STATUS_EXCEPTION);
  m.Integer("TWidget_WIDGE_MODE_GALLERY", TWidget::WIDGE_MODE_GALLERY);
  m.Integer("TWidget_WIDGE_MODE_MANAGER", TWidget::WIDGE_MODE_MANAGER);
  m.Integer("TWidget_WIDGE_MODE_SETTINGS", TWidget::WIDGE_MODE_SETTINGS);
  m.Integer("TWidget_WIDGE_MODE_OPEN", TWidget::WIDGE_MODE_OPEN);
  auto manager = m.Class<KvLManager>("KvLManager", "Velora::Services::KvL::KvLManager");
  manager.Constructor<>()
      .Method<&KvLManager::GetAllWidgets>("GetAllWidgets")
      .Method("OpenWidget", OpenWidget)
      .Method<&KvLManager::OpenHardAlert>("OpenHardAlert")
      .Method<&KvLManager::TryAgain>("TryAgain");
  SharedValue<&KvLManager::_NotifyWidgets>(manager, "_NotifyWidgets");
  SharedValue<&KvLManager::_WidgetsChanged>(manager, "_WidgetsChanged");
  SharedValue<&KvLManager::_Shutdown>(manager, "_Shutdown");
  SharedValue<&KvLManager::_AlartCount>(manager, "_AlartCount");
  SharedValue<&KvLManager::_UpdateIndex>(manager, "_UpdateIndex");
  SharedValue<&KvLManager::_KvlPageUrl>(manager, "_KvlPageUrl");
  SharedValue<&KvLManager::_KvlInfoUrl>(manager, "_KvlInfoUrl");
  SharedValue<&KvLManager::_HarmavoUrl>(manager, "_HarmavoUrl");
}

void DeclareMeasuring(velora::swig::Module& m) {
  Velora::bindings::DeclareGLESText(m);
  using Velora::bindings::OnLiveText;
  using velora::swig::Function;
  m.Class<KVLHelper>("KVLHelper", "Velora::Services::KvL::KVLHelper");
  m.Function("KVLHelper_GetStringWidth", OnLiveText<Function<&KVLHelper::GetStringWidth>>);
  m.Function("KVLHelper_GetStringHeight", OnLiveText<Function<&KVLHelper::GetStringHeight>>);
}

velora::swig::Module& KvlModule() {
  // Built on the first call and kept for the life of the process; C++ runs this first
  // initialisation once, even with concurrent callers.
  static velora::swig::Module module = [] {
    velora::swig::Module m("KVL_svc");
    DeclareOutParamBool(m);
    DeclareValues(m);
    DeclareWidgets(m);
    DeclareManager(m);
    DeclareMeasuring(m);
    return m;
  }();
  return module;
}

}  // namespace

// This is the entry point Lua's require looks up for a module named KVL_svc.
int luaopen_KVL_svc(lua_State* L) { return KvlModule().Open(L); }
