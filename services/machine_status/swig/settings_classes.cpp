/*
 * Exposes the communications settings to scripts. It declares the SettingType and
 * SettingsRequirements enumerations, the requirement vector, a SettingsItem read through two
 * helper functions, its collection and generator classes, and a SettingsItemManager with a change
 * event. Each type is declared before the class that yields it.
 */
#include "services/machine_status/swig/settings_classes.h"

#include "services/machine_status/communications/settings_item_manager.h"
#include "services/machine_status/swig/requirement_vector_class.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"

namespace Velora::Services::CommunicationsSettings {
namespace {

// Returns the type as a plain int32_t, so scripts compare the Type attribute with the SettingType
// constants as integers.
int32_t TypeOfItem(const SettingsItem& item) { return item.GetType(); }
// Returns a reference to the item's own list, not a copy, so a script's changes through the vector
// change the item's requirements.
Requirements& RequirementsOf(SettingsItem& item) { return item.GetRequirements(); }

}  // namespace

void DeclareCommunicationsSettings(velora::swig::Module& m) {
  using velora::swig::Function;
  // The values are listed inline here rather than taken from a name table, so a new SettingType
  // needs an entry added here by hand before scripts can name it.
  m.Enumeration<SettingType::Value>("SettingType",
                                    "Velora::Services::CommunicationsSettings::SettingType::Value",
                                    {{"NONE", SettingType::NONE},
                                     {"AirplaneMode", SettingType::AirplaneMode},
                                     {"Phone", SettingType::Phone},
                                     {"Bluetooth", SettingType::Bluetooth},
                                     {"WiFi", SettingType::WiFi},
                                     {"DataConnections", SettingType::DataConnections},
                                     {"MicrosoftPush", SettingType::MicrosoftPush}});
  // The synchronisation requirement has no script name.
  m.Enumeration<SettingsRequirements::Value>("SettingsRequirements",
                                             "Velora::Services::CommunicationsSettings::SettingsRequirements::Value",
                                             {{"AirplaneModeOff", SettingsRequirements::AirplaneModeOff},
                                              {"InternetAccess", SettingsRequirements::InternetAccess},
                                              {"CellularRadioOn", SettingsRequirements::CellularRadioOn}});
  // The vector class is declared before SettingsItem, whose Requirements attribute yields it.
  DeclareRequirementVector(m);

  constexpr const char* kNative = "Velora::Services::CommunicationsSettings::SettingsItem";
  // Both attributes refuse assignment. Requirements is Dependent, so the vector object keeps the
  // item's script object alive while a script holds the vector.
  m.Class<SettingsItem>("SettingsItem", kNative)
      .Constructor<>()
      .Attribute("Type", Function<&TypeOfItem>, SWIG_Lua_set_immutable)
      .Attribute("Requirements", Function<&RequirementsOf, velora::swig::Dependent>, SWIG_Lua_set_immutable);
  bindings::DeclareCollection<SettingsItem>(m, "SettingsItem", kNative);
  m.Class<SettingsItemCollection>("SettingsItemCollection",
                                  "Velora::Services::CommunicationsSettings::SettingsItemCollection")
      .Base<ICollection<SettingsItem>>();
  bindings::GeneratorBinding<SettingsItem>::Declare(m, "SettingsItem", kNative);
  // The event is Dependent, so a script holding OnEnabledChanged keeps the manager's script object
  // alive.
  m.Class<SettingsItemManager>("SettingsItemManager", "Velora::Services::CommunicationsSettings::SettingsItemManager")
      .Constructor<>()
      .Method<&SettingsItemManager::GetAllSettingsItems>("GetAllSettingsItems")
      .Method<&SettingsItemManager::GetEnabled>("GetEnabled")
      .Event<&SettingsItemManager::OnEnabledChanged, velora::swig::Dependent>("OnEnabledChanged");
}

}  // namespace Velora::Services::CommunicationsSettings
