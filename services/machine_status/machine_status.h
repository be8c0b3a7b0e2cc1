// MachineStatus: the scripts' view of the phone. Each property is a watched
// registry value (registryvalue.h) under one of 39 keys, read afresh and
// converted at every request; the object keeps nothing else, so any number of
// instances may live side by side and all see the same phone. Building one
// opens no key and watches nothing: a key opens at its first read, a value is
// watched from its first listener. Properties whose writes switch the
// platform (volumes, sounds, radios, synchronisation) act on it through their
// setters (sound_writers.h, radio_writers.h) before anything is stored.
#pragma once

#include <array>
#include <memory>

#include "foundation/io/registry_key.h"
#include "platform/nuvex/color.h"
#include "services/common/time/time.h"
#include "services/machine_status/bit_readers.h"
#include "services/machine_status/machine_status_enums.h"
#include "services/machine_status/property_readers.h"
#include "services/machine_status/radio_readers.h"
#include "services/machine_status/radio_writers.h"
#include "services/machine_status/registryvalue.h"
#include "services/machine_status/sound_readers.h"
#include "services/machine_status/sound_writers.h"
#include "services/machine_status/time_readers.h"

namespace Velora::Services {

class MachineStatus {
 public:
  // Throws when no dispatcher is registered: every value takes an owner id.
  MachineStatus();
  // Virtual so that an operator edition's status service, built on this
  // one, can be destroyed through it.
  virtual ~MachineStatus();
  MachineStatus(const MachineStatus&) = delete;
  MachineStatus& operator=(const MachineStatus&) = delete;

  // The next alarm of the three alarm clocks within the coming day: true with
  // its hour and minute in `next` (every other field 0), else false with
  // `next` unchanged. A clock whose time is no time of day is passed over.
  bool GetNextAlarm(Time& next);
  // Whether the current appointment's "End Time" lies before now; false when
  // it cannot be read.
  bool IsCurrentAppointmentExpired();
  // Sets the clock to its own time, so that everybody watching it hears of a
  // change; false when the clock refuses.
  bool SetSystemTimeByCurrentSystemTime();
  // The cellular line's phone number (at most 4096 characters); empty when
  // the telephony interface has no such line or cannot say.
  static Velora::string GetPhoneNumber();
  // Refreshes "PushMailOn" and "ActiveSyncConfigured" from the
  // synchronisation settings on a worker thread (registry_sync.h) and
  // returns at once.
  void ForceRegistrySync();
  // Remove the shell's new-mail and new-SMS notifications; false (with a
  // debug line) when the shell refuses, as it does for one not shown.
  bool RemoveMailNotification();
  bool RemoveSMSNotification();

 private:
  static constexpr size_t kKeyRows = 39;
  static std::array<std::shared_ptr<RegistryKey>, kKeyRows> MakeKeys();
  // The key table's rows count from 1.
  const std::shared_ptr<RegistryKey>& Key(size_t row) const { return m_keys[row - 1]; }

  // Declared before the values, which are built from them.
  std::array<std::shared_ptr<RegistryKey>, kKeyRows> m_keys = MakeKeys();

 public:
  using Dword = RegistryValue<unsigned int>;
  using DwordBool = RegistryValue<unsigned int, bool>;
  using DwordVolumeLevel = RegistryValue<unsigned int, VolumeLevel::Value>;
  using DwordNetworkType = RegistryValue<unsigned int, NetworkType::Value>;
  using DwordBluetoothStatus = RegistryValue<unsigned int, BluetoothConnectionStatus::Value>;
  using DwordBusyStatus = RegistryValue<unsigned int, BusyStatus::Value>;
  using DwordColor = RegistryValue<unsigned int, nuvex::Color>;
  using Text = RegistryValue<Velora::string>;
  using TextBool = RegistryValue<Velora::string, bool>;
  using TextRingMode = RegistryValue<Velora::string, RingModeType::Value>;
  using TextProfile = RegistryValue<Velora::string, Profile::Value>;
  using BinaryBool = RegistryValue<BinaryRegistryData, bool>;
  using BinaryByte = RegistryValue<BinaryRegistryData, unsigned char>;
  using BinaryTime = RegistryValue<BinaryRegistryData, Time>;

  // The 94 properties, in the order they are built (and destroyed in reverse).
  Dword SystemVolume{Key(2), u"Volume", &VolumePercentReader, &VolumePercentUnconverter, &SystemVolumeSetter};
  Dword RingVolume{Key(2), u"Ringer", &RingVolumeReader, &VolumePercentUnconverter, &RingVolumeSetter};
  DwordVolumeLevel ScreenVolume{Key(2), u"Screen", &VolumeLevelReader, &VolumeLevelUnconverter};
  DwordVolumeLevel KeyboardVolume{Key(2), u"Key", &VolumeLevelReader, &VolumeLevelUnconverter};
  DwordBool EventSoundsOn{Key(2), u"Mute", &EventSoundsReader, &EventSoundsUnconverter, &EventSoundsSetter};
  TextRingMode RingMode{Key(1), u"Script", &RingModeReader, &RingModeUnconverter, &RingModeSetter};
  Text CurrentRingtonePath{Key(1), u"Sound", &IdentityReader<Velora::string>};
  TextProfile ActiveProfile{Key(3), u"ActiveProfile", &ProfileReader, &ProfileUnconverter, &ProfileSetter};
  Dword DisplayRotation{Key(4), u"Angle"};
  Dword MissedCalls{Key(5), u"Missed Call Count"};
  Text MobileOperator{Key(6), u"Current Operator Name", &IdentityReader<Velora::string>};
  Dword SignalStrength{Key(6), u"Signal Strength Raw"};
  DwordBool PhoneRadioOn{Key(6), u"Status", &BitClearReader<4>, &PhoneRadioSetter};
  DwordBool IncomingCallRequest{Key(6), u"Status", &BitReader<16>};
  DwordBool OutgoingCallRequest{Key(6), u"Status", &BitReader<17>};
  DwordNetworkType AvailableNetwork{Key(6), u"Cellular System Available", &NetworkTypeReader};
  DwordNetworkType ConnectedNetwork{Key(6), u"Cellular System Available", &NetworkTypeReader};
  DwordBool DataRadioOn{Key(6), u"DataServicesDisabled", &ZeroReader, &DataRadioSetter};
  DwordBool Cradled{Key(7), u"Cradled", &NonZeroReader};
  DwordBool CameraPresent{Key(7), u"Camera", &NonZeroReader};
  DwordBool CameraActive{Key(7), u"CameraEnabled", &NonZeroReader};
  DwordBool WifiOn{Key(7), u"WiFi", &BitReader<1>, &WifiRadioSetter};
  DwordBool WifiConnected{Key(7), u"WiFi", &BitReader<4>};
  DwordBool BluetoothPresent{Key(7), u"Bluetooth", &BitReader<3>};
  DwordBluetoothStatus BluetoothStatus{Key(7), u"Bluetooth", &BluetoothStatusReader, &BluetoothModeSetter};
  DwordBool FlightModeOff{Key(8), u"Wireless", &FlightModeReader, &FlightModeSetter};
  Dword BatteryLife{Key(9), u"Main", &BatteryLifeReader};
  DwordBool BatteryCharging{Key(9), u"Main", &BitReader<1>};
  Dword EmailUnread{Key(10), u"Count"};
  Dword SMSUnread{Key(11), u"Count"};
  Dword MMSUnread{Key(12), u"Count"};
  Dword VoicemailUnread{Key(13), u"Count"};
  Dword QuarnexVoicemailUnread{Key(14), u"MessageCount"};
  DwordBool KeyboardPresent{Key(15), u"HasKeyboard", &NonZeroReader};
  BinaryTime CurrentTime{Key(16), u"Time", &CurrentTimeReader};
  Dword TimeZone{Key(16), u"Timezone Bias"};
  Dword TwentyFourHourTime{Key(17), u"ITime"};
  BinaryBool AlarmOn_0{Key(18), u"AlarmFlags", &AlarmOnReader};
  BinaryBool AlarmOn_1{Key(19), u"AlarmFlags", &AlarmOnReader};
  BinaryBool AlarmOn_2{Key(20), u"AlarmFlags", &AlarmOnReader};
  BinaryTime AlarmTime_0{Key(18), u"AlarmTime", &AlarmTimeReader};
  BinaryTime AlarmTime_1{Key(19), u"AlarmTime", &AlarmTimeReader};
  BinaryTime AlarmTime_2{Key(20), u"AlarmTime", &AlarmTimeReader};
  BinaryByte AlarmDays_0{Key(18), u"AlarmDays", &AlarmDaysReader};
  BinaryByte AlarmDays_1{Key(19), u"AlarmDays", &AlarmDaysReader};
  BinaryByte AlarmDays_2{Key(20), u"AlarmDays", &AlarmDaysReader};
  Text AllDayAppointmentSubject{Key(21), u"Subject", &IdentityReader<Velora::string>};
  Text AllDayAppointmentLocation{Key(21), u"Location", &IdentityReader<Velora::string>};
  DwordBusyStatus AllDayAppointmentBusyStatus{Key(21), u"Busy Status", &BusyStatusReader};
  BinaryTime AllDayAppointmentStartTime{Key(21), u"Start Time", &AppointmentTimeReader};
  Text CurrentAppointmentSubject{Key(22), u"Subject", &IdentityReader<Velora::string>};
  Text CurrentAppointmentLocation{Key(22), u"Location", &IdentityReader<Velora::string>};
  BinaryTime CurrentAppointmentStartTime{Key(22), u"Start Time", &AppointmentTimeReader};
  BinaryTime CurrentAppointmentEndTime{Key(22), u"End Time", &AppointmentTimeReader};
  DwordBusyStatus CurrentAppointmentBusyStatus{Key(22), u"Busy Status", &BusyStatusReader};
  Text NextAppointmentSubject{Key(23), u"Subject", &IdentityReader<Velora::string>};
  Text NextAppointmentLocation{Key(23), u"Location", &IdentityReader<Velora::string>};
  BinaryTime NextAppointmentStartTime{Key(23), u"Start Time", &AppointmentTimeReader};
  BinaryTime NextAppointmentEndTime{Key(23), u"End Time", &AppointmentTimeReader};
  Text VersionNumber{Key(32), u"Version", &IdentityReader<Velora::string>};
  Dword UpdateState{Key(24), u"UpdateState"};
  Dword DoNotShowInstallDialogOnLoad{Key(25), u"NoInstallDlgOnLoad"};
  Dword DoNotShowDownloadDialogOnLoad{Key(26), u"NoDownloadDlgOnLoad"};
  DwordBool Synchronizing{Key(27), u"Synchronizing", &NonZeroReader, &SynchronizingSetter};
  Text HomeBackgroundPath{Key(28), u"HomeBackgroundPath", &IdentityReader<Velora::string>};
  Text CachedBackgroundPath{Key(28), u"CachedBackgroundPath"};
  DwordBool PushMailOn{
      Key(28), u"PushMailOn", &NonZeroReader, &IdentityUnconverter<unsigned int, bool>, &PushMailSetter};
  DwordBool SyncConfigured{Key(28), u"ActiveSyncConfigured", &NonZeroReader};
  Text HomeLSKText{Key(29), u"HomeLSKText", &IdentityReader<Velora::string>};
  Text HomeLSKPath{Key(29), u"HomeLSKPath", &IdentityReader<Velora::string>};
  Text HomeLSKArguments{Key(29), u"HomeLSKArguments", &IdentityReader<Velora::string>};
  Text HomeRSKText{Key(29), u"HomeRSKText", &IdentityReader<Velora::string>};
  Text HomeRSKPath{Key(29), u"HomeRSKPath", &IdentityReader<Velora::string>};
  Text HomeRSKArguments{Key(29), u"HomeRSKArguments", &IdentityReader<Velora::string>};
  Text Locale{Key(28), u"Locale", &IdentityReader<Velora::string>};
  Dword DoNotShowWireless{Key(28), u"DoNotShowWireless", &NonZeroCountReader};
  DwordColor FadeColor{Key(28), u"FadeColor", &FadeColorReader, &FadeColorUnconverter, 255u};
  Dword Q7HomeZone{Key(31), u"Type"};
  Text Q7HomeZoneString{Key(31), u"Tag", &IdentityReader<Velora::string>};
  Dword VelkoAndRVNHomeZone{Key(30), u"Enable_IdleModePlugIn"};
  Text VelkoAndRVNHomeZoneString{Key(30), u"IdleModeText", &IdentityReader<Velora::string>};
  Text MoviNandFolder{Key(33), u"Folder", &IdentityReader<Velora::string>};
  Dword IsSlideOut{Key(34), u"IsSlideOut"};
  Text PravidoBrowser{Key(35), u"Browser", &IdentityReader<Velora::string>};
  Text PravidoUrlPath{Key(35), u"UrlPath", &IdentityReader<Velora::string>};
  DwordBool HideInternetBannerUrl{Key(28), u"HideInternetBannerUrl", &NonZeroReader};
  DwordBool NotShowVoicemail{Key(29), u"NotShowVoicemail", &NonZeroReader};
  Dword PublicModeSetting{Key(36), u"PublicModeSetting"};
  DwordBool RoamingStatus{Key(6), u"Status", &BitReader<9>};
  DwordBool NoServiceStatus{Key(6), u"Status", &BitReader<21>};
  Dword MyKindredUnread{Key(37), u"FlagNotification"};
  Dword EnableCalendar{Key(29), u"EnableCalendar"};
  Dword KSTLStockKey{Key(38), u"KSTLStockKey"};
  TextBool IsArcMsgAdded{Key(39), u"Text", &ArcMsgReader};
};

}  // namespace Velora::Services
