/*
 * Registers with a script module the machine-status enumerations, one script class per kind of
 * watched registry value, and the MachineStatus class. DeclareMachineStatus is the entry point. It
 * declares the enumerations first, then the watched-value classes, then MachineStatus itself, so
 * the value classes already exist when the class that hands them out is declared. Enumeration
 * values come from the EnumNames tables rather than from inline lists. Every MachineStatus
 * attribute refuses assignment, so scripts change a property only through the value object it
 * yields.
 */
#include "services/machine_status/swig/machine_status_class.h"

#include "services/machine_status/enum_names.h"
#include "services/machine_status/machine_status.h"
#include "services/machine_status/swig/watched_value_class.h"

namespace Velora::Services {
namespace {

// A property's value object lives inside the status object: it keeps the
// status object's script object alive.
template <auto Field>
constexpr lua_CFunction Property = velora::swig::FieldGetter<Field, velora::swig::Dependent>;

// Declares one enumeration under its script and native names and then adds its values one by one,
// so the script side always lists exactly the entries of EnumNames for that type. Adding or
// renaming a value in that table changes the script constants without touching this file.
template <class Enumeration>
void DeclareEnumeration(velora::swig::Module& m, const char* scriptName, const char* nativeName) {
  // The inline value list is left empty on purpose, because the values come from the loop below
  // instead. Passing both would declare entries twice or from two tables that could drift apart.
  m.Enumeration<Enumeration>(scriptName, nativeName, std::span<const std::pair<const char*, Enumeration>>());
  // Values are added in table order. An empty table leaves the enumeration declared with no
  // constants.
  for (const EnumName& value : EnumNames<Enumeration>()) {
    // The name is copied into a std::string to get a null-terminated pointer. That temporary lives
    // only until the end of this statement, so the pointer is valid only for the duration of the
    // EnumerationValue call.
    m.EnumerationValue(scriptName, std::string(value.name).c_str(), value.value);
  }
}

// The watched-value classes, one per kind of stored and converted value.
void DeclareWatchedValues(velora::swig::Module& m) {
  using MS = MachineStatus;
  // Each script name is the native type name lowered, with spaces and the Velora::Services
  // qualifiers removed and the template arguments joined by underscores. An enum argument keeps
  // its "_value" suffix. This first class is the plain unsigned int value, with no separate
  // converted type in its native name.
  DeclareWatchedValue<MS::Dword>(m, "registryvalue_unsignedint", "Velora::Services::RegistryValue< unsigned int >");
  // This type is written out as RegistryValue<unsigned int, int> here instead of through a
  // MachineStatus alias. Its script name follows the same pattern as the others.
  DeclareWatchedValue<RegistryValue<unsigned int, int>>(
      m, "registryvalue_unsignedint_int", "Velora::Services::RegistryValue< unsigned int,int >");
  // This class has the same stored and converted pair as EventSoundsUnconverter: an unsigned int
  // stored, a bool converted.
  DeclareWatchedValue<MS::DwordBool>(
      m, "registryvalue_unsignedint_bool", "Velora::Services::RegistryValue< unsigned int,bool >");
  // A string stored and read back unchanged, with no second template argument in its native name.
  DeclareWatchedValue<MS::Text>(m, "registryvalue_string", "Velora::Services::RegistryValue< Velora::string >");
  // This class has the same stored and converted pair as CurrentTimeReader, AlarmTimeReader and
  // AppointmentTimeReader: raw binary data turned into a Time.
  DeclareWatchedValue<MS::BinaryTime>(m,
                                      "registryvalue_binaryregistrydata_time",
                                      "Velora::Services::RegistryValue< BinaryRegistryData,Velora::Services::Time >");
  // This class has the same pair as AlarmOnReader: binary data read as a bool.
  DeclareWatchedValue<MS::BinaryBool>(
      m, "registryvalue_binaryregistrydata_bool", "Velora::Services::RegistryValue< BinaryRegistryData,bool >");
  // This class has the same pair as AlarmDaysReader: the first byte of binary data as an unsigned
  // char.
  DeclareWatchedValue<MS::BinaryByte>(m,
                                      "registryvalue_binaryregistrydata_unsignedchar",
                                      "Velora::Services::RegistryValue< BinaryRegistryData,unsigned char >");
  // This class has the same stored and converted pair as VolumeLevelUnconverter: an unsigned int
  // stored, a VolumeLevel::Value converted.
  DeclareWatchedValue<MS::DwordVolumeLevel>(
      m,
      "registryvalue_unsignedint_volumelevel_value",
      "Velora::Services::RegistryValue< unsigned int,Velora::Services::VolumeLevel::Value >");
  // An unsigned int read as a NetworkType::Value. The enumeration of that name is declared in
  // DeclareMachineStatus.
  DeclareWatchedValue<MS::DwordNetworkType>(
      m,
      "registryvalue_unsignedint_networktype_value",
      "Velora::Services::RegistryValue< unsigned int,Velora::Services::NetworkType::Value >");
  // This class has the same pair as BusyStatusReader: an unsigned int read as a BusyStatus::Value.
  DeclareWatchedValue<MS::DwordBusyStatus>(
      m,
      "registryvalue_unsignedint_busystatus_value",
      "Velora::Services::RegistryValue< unsigned int,Velora::Services::BusyStatus::Value >");
  // An unsigned int read as a BluetoothConnectionStatus::Value. Its script name keeps the full
  // enumeration name.
  DeclareWatchedValue<MS::DwordBluetoothStatus>(
      m,
      "registryvalue_unsignedint_bluetoothconnectionstatus_value",
      "Velora::Services::RegistryValue< unsigned int,Velora::Services::BluetoothConnectionStatus::Value >");
  // This class has the same stored and converted pair as RingModeUnconverter: a string stored, a
  // RingModeType::Value converted.
  DeclareWatchedValue<MS::TextRingMode>(
      m,
      "registryvalue_string_ringmodetype_value",
      "Velora::Services::RegistryValue< Velora::string,Velora::Services::RingModeType::Value >");
  // This class has the same pair as ProfileUnconverter: a string stored, a Profile::Value
  // converted.
  DeclareWatchedValue<MS::TextProfile>(
      m,
      "registryvalue_string_profile_value",
      "Velora::Services::RegistryValue< Velora::string,Velora::Services::Profile::Value >");
  // This is the one script name that breaks the pattern. It is "registryvalue_color" rather than
  // "registryvalue_unsignedint_color", even though the native name stores an unsigned int read as
  // an nuvex::Color.
  DeclareWatchedValue<MS::DwordColor>(
      m, "registryvalue_color", "Velora::Services::RegistryValue< unsigned int,nuvex::Color >");
  // A string stored and read as a bool. This is distinct from the unsigned-int-to-bool class
  // above, so the two get separate script names.
  DeclareWatchedValue<MS::TextBool>(
      m, "registryvalue_string_bool", "Velora::Services::RegistryValue< Velora::string,bool >");
}

}  // namespace

// The order of the three steps matters for readers of the module. The enumerations and the value
// classes are declared before MachineStatus, whose attributes hand out those value objects.
// Calling this twice on one module would declare every name a second time.
void DeclareMachineStatus(velora::swig::Module& m) {
  // Six enumerations are declared here, each under its bare script name. The settings enumerations
  // are declared in settings_classes instead.
  DeclareEnumeration<NetworkType::Value>(m, "NetworkType", "Velora::Services::NetworkType::Value");
  DeclareEnumeration<BluetoothConnectionStatus::Value>(
      m, "BluetoothConnectionStatus", "Velora::Services::BluetoothConnectionStatus::Value");
  DeclareEnumeration<VolumeLevel::Value>(m, "VolumeLevel", "Velora::Services::VolumeLevel::Value");
  DeclareEnumeration<RingModeType::Value>(m, "RingModeType", "Velora::Services::RingModeType::Value");
  DeclareEnumeration<BusyStatus::Value>(m, "BusyStatus", "Velora::Services::BusyStatus::Value");
  DeclareEnumeration<Profile::Value>(m, "Profile", "Velora::Services::Profile::Value");
  // The value classes are declared after the enumerations that their converted types name.
  DeclareWatchedValues(m);
  // The constructor takes no arguments. GetPhoneNumber is bound as a static, so it needs no
  // instance; the other seven calls are instance methods. Every attribute passes
  // SWIG_Lua_set_immutable as its setter, so assigning to one from Lua is an error. Reading one
  // yields the watched value object through Property, whose Value, SetValue and OnValueChanged do
  // the work.
  m.Class<MachineStatus>("MachineStatus", "Velora::Services::MachineStatus")
      .Constructor<>()
      .Static<&MachineStatus::GetPhoneNumber>("GetPhoneNumber")
      .Method<&MachineStatus::GetNextAlarm>("GetNextAlarm")
      .Method<&MachineStatus::RemoveMailNotification>("RemoveMailNotification")
      .Method<&MachineStatus::RemoveSMSNotification>("RemoveSMSNotification")
      .Method<&MachineStatus::SetSystemTimeByCurrentSystemTime>("SetSystemTimeByCurrentSystemTime")
      .Method<&MachineStatus::IsCurrentAppointmentExpired>("IsCurrentAppointmentExpired")
      .Method<&MachineStatus::ForceRegistrySync>("ForceRegistrySync")
      .Attribute("SystemVolume", Property<&MachineStatus::SystemVolume>, SWIG_Lua_set_immutable)
      .Attribute("RingVolume", Property<&MachineStatus::RingVolume>, SWIG_Lua_set_immutable)
      .Attribute("ScreenVolume", Property<&MachineStatus::ScreenVolume>, SWIG_Lua_set_immutable)
      .Attribute("KeyboardVolume", Property<&MachineStatus::KeyboardVolume>, SWIG_Lua_set_immutable)
      .Attribute("EventSoundsOn", Property<&MachineStatus::EventSoundsOn>, SWIG_Lua_set_immutable)
      .Attribute("RingMode", Property<&MachineStatus::RingMode>, SWIG_Lua_set_immutable)
      .Attribute("CurrentRingtonePath", Property<&MachineStatus::CurrentRingtonePath>, SWIG_Lua_set_immutable)
      .Attribute("ActiveProfile", Property<&MachineStatus::ActiveProfile>, SWIG_Lua_set_immutable)
      .Attribute("DisplayRotation", Property<&MachineStatus::DisplayRotation>, SWIG_Lua_set_immutable)
      .Attribute("MissedCalls", Property<&MachineStatus::MissedCalls>, SWIG_Lua_set_immutable)
      .Attribute("MobileOperator", Property<&MachineStatus::MobileOperator>, SWIG_Lua_set_immutable)
      .Attribute("SignalStrength", Property<&MachineStatus::SignalStrength>, SWIG_Lua_set_immutable)
      .Attribute("PhoneRadioOn", Property<&MachineStatus::PhoneRadioOn>, SWIG_Lua_set_immutable)
      .Attribute("IncomingCallRequest", Property<&MachineStatus::IncomingCallRequest>, SWIG_Lua_set_immutable)
      .Attribute("OutgoingCallRequest", Property<&MachineStatus::OutgoingCallRequest>, SWIG_Lua_set_immutable)
      .Attribute("RoamingStatus", Property<&MachineStatus::RoamingStatus>, SWIG_Lua_set_immutable)
      .Attribute("NoServiceStatus", Property<&MachineStatus::NoServiceStatus>, SWIG_Lua_set_immutable)
      .Attribute("AvailableNetwork", Property<&MachineStatus::AvailableNetwork>, SWIG_Lua_set_immutable)
      .Attribute("ConnectedNetwork", Property<&MachineStatus::ConnectedNetwork>, SWIG_Lua_set_immutable)
      .Attribute("DataRadioOn", Property<&MachineStatus::DataRadioOn>, SWIG_Lua_set_immutable)
      .Attribute("Cradled", Property<&MachineStatus::Cradled>, SWIG_Lua_set_immutable)
      .Attribute("CameraPresent", Property<&MachineStatus::CameraPresent>, SWIG_Lua_set_immutable)
      .Attribute("CameraActive", Property<&MachineStatus::CameraActive>, SWIG_Lua_set_immutable)
      .Attribute("WifiOn", Property<&MachineStatus::WifiOn>, SWIG_Lua_set_immutable)
      .Attribute("WifiConnected", Property<&MachineStatus::WifiConnected>, SWIG_Lua_set_immutable)
      .Attribute("BluetoothPresent", Property<&MachineStatus::BluetoothPresent>, SWIG_Lua_set_immutable)
      .Attribute("BluetoothStatus", Property<&MachineStatus::BluetoothStatus>, SWIG_Lua_set_immutable)
      .Attribute("FlightModeOff", Property<&MachineStatus::FlightModeOff>, SWIG_Lua_set_immutable)
      .Attribute("BatteryLife", Property<&MachineStatus::BatteryLife>, SWIG_Lua_set_immutable)
      .Attribute("BatteryCharging", Property<&MachineStatus::BatteryCharging>, SWIG_Lua_set_immutable)
      .Attribute("EmailUnread", Property<&MachineStatus::EmailUnread>, SWIG_Lua_set_immutable)
      .Attribute("SMSUnread", Property<&MachineStatus::SMSUnread>, SWIG_Lua_set_immutable)
      .Attribute("MMSUnread", Property<&MachineStatus::MMSUnread>, SWIG_Lua_set_immutable)
      .Attribute("VoicemailUnread", Property<&MachineStatus::VoicemailUnread>, SWIG_Lua_set_immutable)
      .Attribute("QuarnexVoicemailUnread", Property<&MachineStatus::QuarnexVoicemailUnread>, SWIG_Lua_set_immutable)
      .Attribute("KeyboardPresent", Property<&MachineStatus::KeyboardPresent>, SWIG_Lua_set_immutable)
      .Attribute("CurrentTime", Property<&MachineStatus::CurrentTime>, SWIG_Lua_set_immutable)
      .Attribute("TimeZone", Property<&MachineStatus::TimeZone>, SWIG_Lua_set_immutable)
      .Attribute("TwentyFourHourTime", Property<&MachineStatus::TwentyFourHourTime>, SWIG_Lua_set_immutable)
      .Attribute("AlarmOn_0", Property<&MachineStatus::AlarmOn_0>, SWIG_Lua_set_immutable)
      .Attribute("AlarmOn_1", Property<&MachineStatus::AlarmOn_1>, SWIG_Lua_set_immutable)
      .Attribute("AlarmOn_2", Property<&MachineStatus::AlarmOn_2>, SWIG_Lua_set_immutable)
      .Attribute("AlarmTime_0", Property<&MachineStatus::AlarmTime_0>, SWIG_Lua_set_immutable)
      .Attribute("AlarmTime_1", Property<&MachineStatus::AlarmTime_1>, SWIG_Lua_set_immutable)
      .Attribute("AlarmTime_2", Property<&MachineStatus::AlarmTime_2>, SWIG_Lua_set_immutable)
      .Attribute("AlarmDays_0", Property<&MachineStatus::AlarmDays_0>, SWIG_Lua_set_immutable)
      .Attribute("AlarmDays_1", Property<&MachineStatus::AlarmDays_1>, SWIG_Lua_set_immutable)
      .Attribute("AlarmDays_2", Property<&MachineStatus::AlarmDays_2>, SWIG_Lua_set_immutable)
      .Attribute("AllDayAppointmentSubject", Property<&MachineStatus::AllDayAppointmentSubject>, SWIG_Lua_set_immutable)
      .Attribute(
          "AllDayAppointmentLocation", Property<&MachineStatus::AllDayAppointmentLocation>, SWIG_Lua_set_immutable)
      .Attribute(
          "AllDayAppointmentBusyStatus", Property<&MachineStatus::AllDayAppointmentBusyStatus>, SWIG_Lua_set_immutable)
      .Attribute(
          "AllDayAppointmentStartTime", Property<&MachineStatus::AllDayAppointmentStartTime>, SWIG_Lua_set_immutable)
      .Attribute(
          "CurrentAppointmentSubject", Property<&MachineStatus::CurrentAppointmentSubject>, SWIG_Lua_set_immutable)
      .Attribute(
          "CurrentAppointmentLocation", Property<&MachineStatus::CurrentAppointmentLocation>, SWIG_Lua_set_immutable)
      .Attribute(
          "CurrentAppointmentStartTime", Property<&MachineStatus::CurrentAppointmentStartTime>, SWIG_Lua_set_immutable)
      .Attribute(
          "CurrentAppointmentEndTime", Property<&MachineStatus::CurrentAppointmentEndTime>, SWIG_Lua_set_immutable)
      .Attribute("CurrentAppointmentBusyStatus",
                 Property<&MachineStatus::CurrentAppointmentBusyStatus>,
                 SWIG_Lua_set_immutable)
      .Attribute("NextAppointmentSubject", Property<&MachineStatus::NextAppointmentSubject>, SWIG_Lua_set_immutable)
      .Attribute("NextAppointmentLocation", Property<&MachineStatus::NextAppointmentLocation>, SWIG_Lua_set_immutable)
      .Attribute("NextAppointmentStartTime", Property<&MachineStatus::NextAppointmentStartTime>, SWIG_Lua_set_immutable)
      .Attribute("NextAppointmentEndTime", Property<&MachineStatus::NextAppointmentEndTime>, SWIG_Lua_set_immutable)
      .Attribute("VersionNumber", Property<&MachineStatus::VersionNumber>, SWIG_Lua_set_immutable)
      .Attribute("UpdateState", Property<&MachineStatus::UpdateState>, SWIG_Lua_set_immutable)
      .Attribute("DoNotShowInstallDialogOnLoad",
                 Property<&MachineStatus::DoNotShowInstallDialogOnLoad>,
                 SWIG_Lua_set_immutable)
      .Attribute("DoNotShowDownloadDialogOnLoad",
                 Property<&MachineStatus::DoNotShowDownloadDialogOnLoad>,
                 SWIG_Lua_set_immutable)
      .Attribute("Synchronizing", Property<&MachineStatus::Synchronizing>, SWIG_Lua_set_immutable)
      .Attribute("Locale", Property<&MachineStatus::Locale>, SWIG_Lua_set_immutable)
      .Attribute("DoNotShowWireless", Property<&MachineStatus::DoNotShowWireless>, SWIG_Lua_set_immutable)
      .Attribute("PushMailOn", Property<&MachineStatus::PushMailOn>, SWIG_Lua_set_immutable)
      .Attribute("SyncConfigured", Property<&MachineStatus::SyncConfigured>, SWIG_Lua_set_immutable)
      .Attribute("HomeBackgroundPath", Property<&MachineStatus::HomeBackgroundPath>, SWIG_Lua_set_immutable)
      .Attribute("CachedBackgroundPath", Property<&MachineStatus::CachedBackgroundPath>, SWIG_Lua_set_immutable)
      .Attribute("FadeColor", Property<&MachineStatus::FadeColor>, SWIG_Lua_set_immutable)
      .Attribute("HomeLSKText", Property<&MachineStatus::HomeLSKText>, SWIG_Lua_set_immutable)
      .Attribute("HomeLSKPath", Property<&MachineStatus::HomeLSKPath>, SWIG_Lua_set_immutable)
      .Attribute("HomeLSKArguments", Property<&MachineStatus::HomeLSKArguments>, SWIG_Lua_set_immutable)
      .Attribute("HomeRSKText", Property<&MachineStatus::HomeRSKText>, SWIG_Lua_set_immutable)
      .Attribute("HomeRSKPath", Property<&MachineStatus::HomeRSKPath>, SWIG_Lua_set_immutable)
      .Attribute("HomeRSKArguments", Property<&MachineStatus::HomeRSKArguments>, SWIG_Lua_set_immutable)
      .Attribute("Q7HomeZone", Property<&MachineStatus::Q7HomeZone>, SWIG_Lua_set_immutable)
      .Attribute("Q7HomeZoneString", Property<&MachineStatus::Q7HomeZoneString>, SWIG_Lua_set_immutable)
      .Attribute("VelkoAndRVNHomeZone", Property<&MachineStatus::VelkoAndRVNHomeZone>, SWIG_Lua_set_immutable)
      .Attribute(
          "VelkoAndRVNHomeZoneString", Property<&MachineStatus::VelkoAndRVNHomeZoneString>, SWIG_Lua_set_immutable)
      .Attribute("MoviNandFolder", Property<&MachineStatus::MoviNandFolder>, SWIG_Lua_set_immutable)
      .Attribute("IsSlideOut", Property<&MachineStatus::IsSlideOut>, SWIG_Lua_set_immutable)
      .Attribute("PravidoBrowser", Property<&MachineStatus::PravidoBrowser>, SWIG_Lua_set_immutable)
      .Attribute("PravidoUrlPath", Property<&MachineStatus::PravidoUrlPath>, SWIG_Lua_set_immutable)
      .Attribute("HideInternetBannerUrl", Property<&MachineStatus::HideInternetBannerUrl>, SWIG_Lua_set_immutable)
      .Attribute("NotShowVoicemail", Property<&MachineStatus::NotShowVoicemail>, SWIG_Lua_set_immutable)
      .Attribute("PublicModeSetting", Property<&MachineStatus::PublicModeSetting>, SWIG_Lua_set_immutable)
      .Attribute("MyKindredUnread", Property<&MachineStatus::MyKindredUnread>, SWIG_Lua_set_immutable)
      .Attribute("KSTLStockKey", Property<&MachineStatus::KSTLStockKey>, SWIG_Lua_set_immutable)
      .Attribute("EnableCalendar", Property<&MachineStatus::EnableCalendar>, SWIG_Lua_set_immutable)
      .Attribute("IsArcMsgAdded", Property<&MachineStatus::IsArcMsgAdded>, SWIG_Lua_set_immutable);
}

}  // namespace Velora::Services
