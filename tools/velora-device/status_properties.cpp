/*
 * Builds the table of machine-status properties that the status command reads, writes and watches
 * by name. Row turns a pointer to a MachineStatus member into three capture-less lambdas that
 * reach that member: one formats its value, one parses text and stores it, and one returns its
 * change event. kProperties holds one row per member in the service's order. StatusProperties
 * exposes the table, and FindStatusProperty looks a row up by its exact name.
 */
#include "tools/velora-device/status_properties.h"

#include <algorithm>
#include <array>

#include "tools/velora-device/status_values.h"

namespace velora::device {
namespace {

using Velora::Services::MachineStatus;

// The choice is made at compile time: enumerations are read by name or number through
// ParseEnumValue, and every other value type uses its own ParseValue specialisation.
template <class Value>
std::optional<Value> Parse(std::string_view text) {
  if constexpr (std::is_enum_v<Value>) {
    return ParseEnumValue<Value>(text);
  } else {
    return ParseValue<Value>(text);
  }
}

// Because the member is a template argument, each row gets its own lambdas that capture nothing.
// That lets them convert to the plain function pointers in StatusProperty and lets the whole table
// be constexpr.
template <auto Member>
constexpr StatusProperty Row(std::string_view name) {
  return {name,
          [](MachineStatus& status) { return FormatValue((status.*Member).GetValue()); },
          [](MachineStatus& status, std::string_view text) {
            auto& property = status.*Member;
            // The type to parse is taken from what the member's GetValue returns, so the text is
            // read as that property's own value type.
            const auto value = Parse<decltype(property.GetValue())>(text);
            // The text is parsed before the read-only check, so a malformed value for a read-only
            // property reports BadValue rather than ReadOnly.
            if (!value) return SetOutcome::BadValue;
            if (property.IsReadOnly()) return SetOutcome::ReadOnly;
            const bool stored = property.SetValue(*value);
            // A false from SetValue counts as Refused only for a property that StoresWrites. For
            // one that does not, a false still counts as Written.
            return stored || !property.StoresWrites() ? SetOutcome::Written : SetOutcome::Refused;
          },
          [](MachineStatus& status) -> zentrix::event<void()>& { return (status.*Member).OnValueChanged; }};
}

// A row named as its member.
#define VELORA_STATUS_ROW(member) Row<&MachineStatus::member>(#member)

// The macro stringizes the member, so each row's name is exactly the member's name, for example
// "SystemVolume". Lookups must match that spelling and case.
constexpr std::array kProperties = {
    VELORA_STATUS_ROW(SystemVolume),
    VELORA_STATUS_ROW(RingVolume),
    VELORA_STATUS_ROW(ScreenVolume),
    VELORA_STATUS_ROW(KeyboardVolume),
    VELORA_STATUS_ROW(EventSoundsOn),
    VELORA_STATUS_ROW(RingMode),
    VELORA_STATUS_ROW(CurrentRingtonePath),
    VELORA_STATUS_ROW(ActiveProfile),
    VELORA_STATUS_ROW(DisplayRotation),
    VELORA_STATUS_ROW(MissedCalls),
    VELORA_STATUS_ROW(MobileOperator),
    VELORA_STATUS_ROW(SignalStrength),
    VELORA_STATUS_ROW(PhoneRadioOn),
    VELORA_STATUS_ROW(IncomingCallRequest),
    VELORA_STATUS_ROW(OutgoingCallRequest),
    VELORA_STATUS_ROW(AvailableNetwork),
    VELORA_STATUS_ROW(ConnectedNetwork),
    VELORA_STATUS_ROW(DataRadioOn),
    VELORA_STATUS_ROW(Cradled),
    VELORA_STATUS_ROW(CameraPresent),
    VELORA_STATUS_ROW(CameraActive),
    VELORA_STATUS_ROW(WifiOn),
    VELORA_STATUS_ROW(WifiConnected),
    VELORA_STATUS_ROW(BluetoothPresent),
    VELORA_STATUS_ROW(BluetoothStatus),
    VELORA_STATUS_ROW(FlightModeOff),
    VELORA_STATUS_ROW(BatteryLife),
    VELORA_STATUS_ROW(BatteryCharging),
    VELORA_STATUS_ROW(EmailUnread),
    VELORA_STATUS_ROW(SMSUnread),
    VELORA_STATUS_ROW(MMSUnread),
    VELORA_STATUS_ROW(VoicemailUnread),
    VELORA_STATUS_ROW(QuarnexVoicemailUnread),
    VELORA_STATUS_ROW(KeyboardPresent),
    VELORA_STATUS_ROW(CurrentTime),
    VELORA_STATUS_ROW(TimeZone),
    VELORA_STATUS_ROW(TwentyFourHourTime),
    VELORA_STATUS_ROW(AlarmOn_0),
    VELORA_STATUS_ROW(AlarmOn_1),
    VELORA_STATUS_ROW(AlarmOn_2),
    VELORA_STATUS_ROW(AlarmTime_0),
    VELORA_STATUS_ROW(AlarmTime_1),
    VELORA_STATUS_ROW(AlarmTime_2),
    VELORA_STATUS_ROW(AlarmDays_0),
    VELORA_STATUS_ROW(AlarmDays_1),
    VELORA_STATUS_ROW(AlarmDays_2),
    VELORA_STATUS_ROW(AllDayAppointmentSubject),
    VELORA_STATUS_ROW(AllDayAppointmentLocation),
    VELORA_STATUS_ROW(AllDayAppointmentBusyStatus),
    VELORA_STATUS_ROW(AllDayAppointmentStartTime),
    VELORA_STATUS_ROW(CurrentAppointmentSubject),
    VELORA_STATUS_ROW(CurrentAppointmentLocation),
    VELORA_STATUS_ROW(CurrentAppointmentStartTime),
    VELORA_STATUS_ROW(CurrentAppointmentEndTime),
    VELORA_STATUS_ROW(CurrentAppointmentBusyStatus),
    VELORA_STATUS_ROW(NextAppointmentSubject),
    VELORA_STATUS_ROW(NextAppointmentLocation),
    VELORA_STATUS_ROW(NextAppointmentStartTime),
    VELORA_STATUS_ROW(NextAppointmentEndTime),
    VELORA_STATUS_ROW(VersionNumber),
    VELORA_STATUS_ROW(UpdateState),
    VELORA_STATUS_ROW(DoNotShowInstallDialogOnLoad),
    VELORA_STATUS_ROW(DoNotShowDownloadDialogOnLoad),
    VELORA_STATUS_ROW(Synchronizing),
    VELORA_STATUS_ROW(HomeBackgroundPath),
    VELORA_STATUS_ROW(CachedBackgroundPath),
    VELORA_STATUS_ROW(PushMailOn),
    VELORA_STATUS_ROW(SyncConfigured),
    VELORA_STATUS_ROW(HomeLSKText),
    VELORA_STATUS_ROW(HomeLSKPath),
    VELORA_STATUS_ROW(HomeLSKArguments),
    VELORA_STATUS_ROW(HomeRSKText),
    VELORA_STATUS_ROW(HomeRSKPath),
    VELORA_STATUS_ROW(HomeRSKArguments),
    VELORA_STATUS_ROW(Locale),
    VELORA_STATUS_ROW(DoNotShowWireless),
    VELORA_STATUS_ROW(FadeColor),
    VELORA_STATUS_ROW(Q7HomeZone),
    VELORA_STATUS_ROW(Q7HomeZoneString),
    VELORA_STATUS_ROW(VelkoAndRVNHomeZone),
    VELORA_STATUS_ROW(VelkoAndRVNHomeZoneString),
    VELORA_STATUS_ROW(MoviNandFolder),
    VELORA_STATUS_ROW(IsSlideOut),
    VELORA_STATUS_ROW(PravidoBrowser),
    VELORA_STATUS_ROW(PravidoUrlPath),
    VELORA_STATUS_ROW(HideInternetBannerUrl),
    VELORA_STATUS_ROW(NotShowVoicemail),
    VELORA_STATUS_ROW(PublicModeSetting),
    VELORA_STATUS_ROW(RoamingStatus),
    VELORA_STATUS_ROW(NoServiceStatus),
    VELORA_STATUS_ROW(MyKindredUnread),
    VELORA_STATUS_ROW(EnableCalendar),
    VELORA_STATUS_ROW(KSTLStockKey),
    VELORA_STATUS_ROW(IsArcMsgAdded),
};

#undef VELORA_STATUS_ROW

}  // namespace

// The span views a static constexpr array, so it stays valid for the life of the program.
std::span<const StatusProperty> StatusProperties() { return kProperties; }

const StatusProperty* FindStatusProperty(std::string_view name) {
  // A linear search compares each row's name with the text and stops at the first match. The
  // result points into the static table, or is null when nothing matches.
  const auto found = std::ranges::find(kProperties, name, &StatusProperty::name);
  return found == kProperties.end() ? nullptr : &*found;
}

}  // namespace velora::device
