/*
 * Builds the Lua module pellam_svc, which exposes the Pellam edition to scripts. It carries the
 * status object with its registry-backed settings, the downloads catalogue and its categories, the
 * navigation function and the photo status. The module is built once, on first open, and every Lua
 * state that opens it gets the same declarations. Settings are readable attributes whose
 * assignment raises an error, and NavigateTo is a hand-written dispatcher over two call shapes.
 */
#include "operators/pellam/swig/pellam_script_module.h"

#include "operators/pellam/pellam_downloads_wrapper.h"
#include "operators/pellam/pellam_navigation.h"
#include "operators/pellam/pellam_photos.h"
#include "operators/pellam/pellam_status.h"
#include "services/common/out_param_class.h"
#include "services/machine_status/swig/watched_value_class.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"
#include "swig/runtime/binding_module.h"

namespace {

using namespace Velora::Operators::Pellam;
using Velora::Services::DeclareWatchedValue;

// The settings are the object's own fields, which scripts may not replace:
// assigning one raises the immutable setter's own text rather than the
// runtime's "Attempt to set immutable variable" of read-only properties.
int ImmutableField(lua_State* L) { return SWIG_Lua_set_immutable(L); }

// Binds one PellamStatus field as an attribute: reading returns the field through FieldGetter, and
// writing goes to ImmutableField, which raises.
template <auto Field>
void Setting(velora::swig::ClassBuilder<PellamStatus>& status, const char* name) {
  status.Attribute(name, velora::swig::FieldGetter<Field>, ImmutableField);
}

void DeclareStatus(velora::swig::Module& m) {
  // Registers the four RegistryValue instantiations PellamStatus uses, each with a script name and
  // its full native type name.
  DeclareWatchedValue<PellamStatus::ClockTypeValue>(
      m,
      "registryvalue_unsignedint_clocktypes_value",
      "Velora::Services::RegistryValue< unsigned int,Velora::Operators::Pellam::ClockTypes::Value >");
  DeclareWatchedValue<PellamStatus::Position>(
      m, "registryvalue_unsignedint_int", "Velora::Services::RegistryValue< unsigned int,int >");
  DeclareWatchedValue<PellamStatus::Number>(
      m, "registryvalue_unsignedint", "Velora::Services::RegistryValue< unsigned int >");
  DeclareWatchedValue<PellamStatus::Text>(
      m, "registryvalue_string", "Velora::Services::RegistryValue< Velora::string >");
  // The clock types reach scripts as Analog, Digital and None with the values 0, 1 and 2.
  m.Enumeration<ClockTypes::Value>(
      "ClockTypes",
      "Velora::Operators::Pellam::ClockTypes",
      {{"Analog", ClockTypes::Analog}, {"Digital", ClockTypes::Digital}, {"None", ClockTypes::None}});
  auto status = m.Class<PellamStatus>("PellamStatus", "Velora::Operators::Pellam::PellamStatus");
  // Scripts may create a PellamStatus with no arguments, with MachineStatus declared as its base.
  status.Base<Velora::Services::MachineStatus>("Velora::Services::MachineStatus").Constructor<>();
  // All seventeen settings go through Setting, so none can be assigned from a script.
  Setting<&PellamStatus::ClockType>(status, "ClockType");
  Setting<&PellamStatus::AnalogXPosition>(status, "AnalogXPosition");
  Setting<&PellamStatus::AnalogYPosition>(status, "AnalogYPosition");
  Setting<&PellamStatus::DigitalXPosition>(status, "DigitalXPosition");
  Setting<&PellamStatus::DigitalYPosition>(status, "DigitalYPosition");
  Setting<&PellamStatus::CallPlanPath>(status, "CallPlanPath");
  Setting<&PellamStatus::CallPlanArguments>(status, "CallPlanArguments");
  Setting<&PellamStatus::DeviceStatusPath>(status, "DeviceStatusPath");
  Setting<&PellamStatus::DeviceStatusArguments>(status, "DeviceStatusArguments");
  Setting<&PellamStatus::HomeSettingsPath>(status, "HomeSettingsPath");
  Setting<&PellamStatus::HomeSettingsArguments>(status, "HomeSettingsArguments");
  Setting<&PellamStatus::SearchPath>(status, "SearchPath");
  Setting<&PellamStatus::SearchArguments>(status, "SearchArguments");
  Setting<&PellamStatus::RecentEventsPath>(status, "RecentEventsPath");
  Setting<&PellamStatus::RecentEventsArguments>(status, "RecentEventsArguments");
  Setting<&PellamStatus::RunPush>(status, "RunPush");
  Setting<&PellamStatus::PushOffer>(status, "PushOffer");
}

void DeclareCatalogue(velora::swig::Module& m) {
  const char* const nativeCategory = "Velora::Operators::Pellam::PellamCategory";
  m.Class<PellamCategory>("PellamCategory", nativeCategory)
      .Method<&PellamCategory::GetCategoryName>("GetCategoryName")
      .Method<&PellamCategory::GetCategoryIcon>("GetCategoryIcon")
      .Method<&PellamCategory::GetCategoryId>("GetCategoryId")
      .Method<&PellamCategory::GetThumbnailIcon>("GetThumbnailIcon")
      .Method<&PellamCategory::GetThumbnailTitle>("GetThumbnailTitle")
      .Method<&PellamCategory::GetThumbnailCopyright>("GetThumbnailCopyright")
      .Method<&PellamCategory::GetThubmnailIsNew>("GetThubmnailIsNew");
  // The category is declared as a collection element, a simple collection and a generator item, so
  // the collection GetCategories returns has a script type.
  Velora::bindings::DeclareCollection<PellamCategory>(m, "PellamCategory", nativeCategory);
  Velora::bindings::DeclareSimpleCollection<PellamCategory>(m, "PellamCategory", nativeCategory);
  Velora::bindings::GeneratorBinding<PellamCategory>::Declare(m, "PellamCategory", nativeCategory);
  // Constructible from scripts with no arguments; each wrapper a script makes creates its own
  // library object.
  m.Class<PellamDownloadsWrapper>("PellamDownloadsWrapper", "Velora::Operators::Pellam::PellamDownloadsWrapper")
      .Constructor<>()
      .Method<&PellamDownloadsWrapper::NewContentAvailable>("NewContentAvailable")
      .Method<&PellamDownloadsWrapper::UpdateNow>("UpdateNow")
      .Method<&PellamDownloadsWrapper::LaunchCategory>("LaunchCategory")
      .Method<&PellamDownloadsWrapper::LaunchSettings>("LaunchSettings")
      .Method<&PellamDownloadsWrapper::LaunchAbout>("LaunchAbout")
      .Method<&PellamDownloadsWrapper::GetCategoryCount>("GetCategoryCount")
      .Method<&PellamDownloadsWrapper::GetCategories>("GetCategories")
      .Method<&PellamDownloadsWrapper::GetNextThumbnail>("GetNextThumbnail")
      .Method<&PellamDownloadsWrapper::SetNextThumbnail>("SetNextThumbnail")
      .Method<&PellamDownloadsWrapper::LaunchCurrentThumbnail>("LaunchCurrentThumbnail");
}

// Named functions for the two call shapes, so the dispatcher can bind each one as a plain
// function.
void NavigateToLocation(PellamLocation::Value location) { Pellam::NavigateTo(location); }
void NavigateToLocationWith(PellamLocation::Value location, const Velora::string& text) {
  Pellam::NavigateTo(location, text);
}

// A number alone, or a number and a string object; nothing else, not even a
// plain Lua string as the text.
int NavigateTo(lua_State* L) {
  using velora::swig::IsNumber;
  // Dispatches on argument count and types. NavigateTo(0) starts the call plan, NavigateTo(0, s)
  // with a string object does the same and ignores s, and NavigateTo(0, "x") raises.
  const int count = lua_gettop(L);
  if (count == 1 && IsNumber(L, 1)) return velora::swig::Function<&NavigateToLocation>(L);
  if (count == 2 && IsNumber(L, 1) && velora::swig::IsObject<Velora::string>(L, 2)) {
    return velora::swig::Function<&NavigateToLocationWith>(L);
  }
  // Any other argument shape raises a Lua error naming Pellam_NavigateTo.
  lua_pushstring(L, "No matching function for overloaded 'Pellam_NavigateTo'");
  return lua_error(L);
}

void DeclareLocations(velora::swig::Module& m) {
  m.Enumeration<PellamLocation::Value>("PellamLocation",
                                       "Velora::Operators::Pellam::PellamLocation",
                                       {{"CallPlan", PellamLocation::CallPlan},
                                        {"DeviceStatus", PellamLocation::DeviceStatus},
                                        {"HomeTab", PellamLocation::HomeTab},
                                        {"MyDocuments", PellamLocation::MyDocuments}});
  // Pellam is declared without members here; navigation reaches scripts only through the free
  // function Pellam_NavigateTo.
  m.Class<Pellam>("Pellam", "Velora::Operators::Pellam::Pellam");
  m.Function("Pellam_NavigateTo", NavigateTo);
  // Bound as a static, so scripts call GetStatus on PellamPhotos without an instance.
  m.Class<PellamPhotos>("PellamPhotos", "Velora::Operators::Pellam::PellamPhotos")
      .Static<&PellamPhotos::GetStatus>("GetStatus");
}

velora::swig::Module& PellamModule() {
  // Built by the first open and reused by every later Lua state.
  static velora::swig::Module module = [] {
    velora::swig::Module m("pellam_svc");
    DeclareStatus(m);
    DeclareCatalogue(m);
    DeclareLocations(m);
    DeclareOutParamBool(m);
    return m;
  }();
  return module;
}

}  // namespace

// The luaopen_ entry point Lua's require looks up for pellam_svc; it opens the shared module into
// the given state.
int luaopen_pellam_svc(lua_State* L) { return PellamModule().Open(L); }
