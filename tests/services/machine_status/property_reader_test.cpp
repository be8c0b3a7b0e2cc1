// The properties as the phone's stored values read through them: one table of
// stored values (each row on a fresh device) and what a property then reads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ce/registry/registry.h"
#include "platform/ce/sys_color.h"
#include "platform/phone/wireless.h"
#include "platform/shell/sound.h"
#include "services/machine_status/machine_status.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/services/machine_status/stored_values.h"

namespace {

using Velora::Services::MachineStatus;
using Velora::Services::Time;

using velora::testing::Binary;
using velora::testing::Dword;
using velora::testing::Stored;
using velora::testing::Text;

// Checks what each MachineStatus property reads from values stored on a fresh device. Each case
// stores values, builds an instance, and renders the properties it reads as text through the Show
// overloads, which print colours as red,green,blue,alpha and times as year-month-day
// hour:minute:second. The table covers status bit fields, packed colours and volumes, ring scripts
// and sound types, profile names, alarm and appointment binaries, and the defaults read when a
// value is absent, short, or of the wrong type.
std::string Show(bool value) { return value ? "true" : "false"; }
std::string Show(unsigned int value) { return std::to_string(value); }
std::string Show(const nuvex::Color& c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
         std::to_string(c.alpha);
}
std::string Show(const Time& t) {
  return std::to_string(t.wYear) + "-" + std::to_string(t.wMonth) + "-" + std::to_string(t.wDay) + " " +
         std::to_string(t.wHour) + ":" + std::to_string(t.wMinute) + ":" + std::to_string(t.wSecond);
}

const HKEY HKLM = HKEY_LOCAL_MACHINE;
const HKEY HKCU = HKEY_CURRENT_USER;
// Holds the Status bits, Cellular System Available, DataServicesDisabled, and the wrong-type rows'
// values.
constexpr char16_t kPhone[] = u"System\\State\\Phone";
constexpr char16_t kHardware[] = u"System\\State\\Hardware";
// Holds the packed Volume and Ringer words and the Screen, Key, and Mute bit fields.
constexpr char16_t kVolume[] = u"ControlPanel\\Volume";
// The application's own user key, holding FadeColor and DoNotShowWireless.
constexpr char16_t kVelora[] = u"Software\\Zeq\\Velora";
// Alarm clock 0's key, which AlarmTime_0, AlarmOn_0, and AlarmDays_0 read from.
constexpr char16_t kClock0[] = u"SOFTWARE\\Microsoft\\Clock\\0";
constexpr char16_t kCurrent[] = u"System\\State\\Appointments\\Current";

struct ReaderCase {
  const char* what;
  // Values written before the instance is built; an empty list leaves every value absent.
  std::vector<Stored> stored;
  // Reads one or more properties of the built instance and joins their Show text with spaces.
  std::function<std::string(MachineStatus&)> read;
  // Enum-valued properties are cast to unsigned first, so their numeric value is what is compared.
  std::string expected;
};

// 2026-12-14 09:30 UTC, 10:30 in the sample device's winter time (UTC+1).
const std::vector<BYTE> kFileTime = {0x00, 0x1C, 0xA2, 0xB0, 0xAD, 0x8B, 0xDD, 0x01};

// In the phone Status value, 0x200 reads roaming with the radio on, and 0x10 reads the radio off;
// 0x200000 reads no service. Battery Main 0x00640002 reads life 100, which is the 0x64 in its
// third byte from the bottom, and charging true. WiFi 0x12 reads on and connected while 0x10 reads
// connected only, so 0x10 alone gives connected. An absent FadeColor reads 0,0,255,0. A stored 0
// falls back to system colour 5, so 0x00332211 gives 17,34,51,0, and an unset colour gives
// 255,255,255,0.
std::vector<ReaderCase> Cases() {
  return {
      {"roaming and radio on",
       {Dword(HKLM, kPhone, u"Status", 0x200)},
       [](MachineStatus& s) { return Show(s.RoamingStatus.GetValue()) + " " + Show(s.PhoneRadioOn.GetValue()); },
       "true true"},
      {"radio off",
       {Dword(HKLM, kPhone, u"Status", 0x10)},
       [](MachineStatus& s) { return Show(s.PhoneRadioOn.GetValue()); },
       "false"},
      {"both call requests",
       {Dword(HKLM, kPhone, u"Status", 0x30000)},
       [](MachineStatus& s) {
         // Status 0x30000 reads both call requests true. Volumes read the low 16 bits as a
         // percentage of 0xFFFF, rounded down: 0x7FFF7FFF gives 32767 × 100 / 65535 = 49,
         // 0xFFFF0000 gives 0, and a Ringer of 0xFFFFFFFF gives 100. A Ringer of 0 falls back to
         // the Ring category's InitVol, where 3 reads 60. Levels read 3 for Screen 0x10002, 2 for
         // Key 3 (bit 0 wins), and 1 for Screen 2. Mute bit 0x4 turns event sounds on, and the
         // unread-mail Text must contain ARCMSG in upper case, anywhere.
         return Show(s.IncomingCallRequest.GetValue()) + " " + Show(s.OutgoingCallRequest.GetValue());
       },
       "true true"},
      {"no service",
       {Dword(HKLM, kPhone, u"Status", 0x200000)},
       [](MachineStatus& s) { return Show(s.NoServiceStatus.GetValue()); },
       "true"},
      {"battery",
       {Dword(HKLM, u"System\\State\\Battery", u"Main", 0x00640002)},
       [](MachineStatus& s) { return Show(s.BatteryLife.GetValue()) + " " + Show(s.BatteryCharging.GetValue()); },
       "100 true"},
      {"wifi on and connected",
       {Dword(HKLM, kHardware, u"WiFi", 0x12)},
       [](MachineStatus& s) { return Show(s.WifiOn.GetValue()) + " " + Show(s.WifiConnected.GetValue()); },
       "true true"},
      {"wifi connected only",
       {Dword(HKLM, kHardware, u"WiFi", 0x10)},
       [](MachineStatus& s) { return Show(s.WifiOn.GetValue()) + " " + Show(s.WifiConnected.GetValue()); },
       "false true"},
      {"fade colour absent", {}, [](MachineStatus& s) { return Show(s.FadeColor.GetValue()); }, "0,0,255,0"},
      {"fade colour stored",
       {Dword(HKCU, kVelora, u"FadeColor", 0x04010203)},
       [](MachineStatus& s) { return Show(s.FadeColor.GetValue()); },
       "1,2,3,4"},
      {"fade colour 0 is the window colour, red in its low byte",
       {Dword(HKCU, kVelora, u"FadeColor", 0), Dword(HKLM, kSysColorKey, u"5", 0x00332211)},
       [](MachineStatus& s) { return Show(s.FadeColor.GetValue()); },
       "17,34,51,0"},
      {"fade colour 0 on a device with no colour set",
       {Dword(HKCU, kVelora, u"FadeColor", 0)},
       [](MachineStatus& s) { return Show(s.FadeColor.GetValue()); },
       "255,255,255,0"},
      {"arc message after other text",
       {Text(HKCU, u"System\\State\\Messages\\OtherEmail\\Unread", u"Text", u"2 new ARCMSG")},
       [](MachineStatus& s) { return Show(s.IsArcMsgAdded.GetValue()); },
       "true"},
      {"arc message in lower case",
       {Text(HKCU, u"System\\State\\Messages\\OtherEmail\\Unread", u"Text", u"arcmsg")},
       [](MachineStatus& s) { return Show(s.IsArcMsgAdded.GetValue()); },
       "false"},
      {"system volume 50%",
       {Dword(HKCU, kVolume, u"Volume", 0x7FFF7FFF)},
       [](MachineStatus& s) { return Show(s.SystemVolume.GetValue()); },
       "49"},
      {"volume reads the low channel only",
       {Dword(HKCU, kVolume, u"Volume", 0xFFFF0000)},
       [](MachineStatus& s) { return Show(s.SystemVolume.GetValue()); },
       "0"},
      {"ringer 0 falls back to InitVol",
       {Dword(HKCU, kVolume, u"Ringer", 0), Dword(HKCU, u"ControlPanel\\SoundCategories\\Ring", u"InitVol", 3)},
       [](MachineStatus& s) { return Show(s.RingVolume.GetValue()); },
       "60"},
      {"ringer set wins over InitVol",
       {Dword(HKCU, kVolume, u"Ringer", 0xFFFFFFFF),
        Dword(HKCU, u"ControlPanel\\SoundCategories\\Ring", u"InitVol", 3)},
       [](MachineStatus& s) { return Show(s.RingVolume.GetValue()); },
       "100"},
      {"level loud",
       {Dword(HKCU, kVolume, u"Screen", 0x10002)},
       [](MachineStatus& s) { return Show(unsigned(s.ScreenVolume.GetValue())); },
       "3"},
      {"level soft: bit 0 wins",
       {Dword(HKCU, kVolume, u"Key", 3)},
       [](MachineStatus& s) { return Show(unsigned(s.KeyboardVolume.GetValue())); },
       "2"},
      {"level mute",
       {Dword(HKCU, kVolume, u"Screen", 2)},
       [](MachineStatus& s) { return Show(unsigned(s.ScreenVolume.GetValue())); },
       "1"},
      {"event sounds: bit 2",
       {Dword(HKCU, kVolume, u"Mute", 0x4)},
       [](MachineStatus& s) { return Show(s.EventSoundsOn.GetValue()); },
       "true"},
      {"ring script",
       {Text(HKCU, kRingToneKey, u"Script", u"apw3r")},
       [](MachineStatus& s) { return Show(unsigned(s.RingMode.GetValue())); },
       "2"},
      {"sound type vibrate overrides the script",
       {Text(HKCU, kRingToneKey, u"Script", u"apw3r"),
        Dword(HKCU, kSoundStateKey, u"AllSoundsType", SND_SOUNDTYPE_VIBRATE)},
       [](MachineStatus& s) { return Show(unsigned(s.RingMode.GetValue())); },
       "3"},
      {"sound type none reads silent",
       {Text(HKCU, kRingToneKey, u"Script", u"v3w3apw3r"),
        Dword(HKCU, kSoundStateKey, u"AllSoundsType", SND_SOUNDTYPE_NONE)},
       [](MachineStatus& s) { return Show(unsigned(s.RingMode.GetValue())); },
       "1"},
      {"unknown script",
       {Text(HKCU, kRingToneKey, u"Script", u"APW3R")},
       [](MachineStatus& s) { return Show(unsigned(s.RingMode.GetValue())); },
       "0"},
      {"profile absent", {}, [](MachineStatus& s) { return Show(unsigned(s.ActiveProfile.GetValue())); }, "0"},
      {"profile automatic",
       {Text(HKCU, u"ControlPanel\\Profiles", u"ActiveProfile", u"Automatic")},
       [](MachineStatus& s) { return Show(unsigned(s.ActiveProfile.GetValue())); },
       "3"},
      {"bluetooth 0x0A: present, low bits 2",
       {Dword(HKLM, kHardware, u"Bluetooth", 0x0A)},
       [](MachineStatus& s) {
         // Bluetooth 0x0A reads present with status 0 even though its low two bits are 2, and 0x0B
         // reads status 3. The ring script is matched case-sensitively: "apw3r" reads mode 2 and
         // "APW3R" mode 0. A vibrate sound type overrides the script with 3, and none gives 1. The
         // profile reads 0 when absent and 3 for Automatic.
         return Show(s.BluetoothPresent.GetValue()) + " " + Show(unsigned(s.BluetoothStatus.GetValue()));
       },
       "true 0"},
      {"bluetooth discoverable",
       {Dword(HKLM, kHardware, u"Bluetooth", 0x0B)},
       [](MachineStatus& s) { return Show(unsigned(s.BluetoothStatus.GetValue())); },
       "3"},
      {"network 0x48 is HSDPA",
       {Dword(HKLM, kPhone, u"Cellular System Available", 0x48)},
       [](MachineStatus& s) {
         // Cellular System Available 0x48 reads 8 for both the available and the connected
         // network, 0x80000000 reads 1, and 0 reads 0. Data reads on unless DataServicesDisabled
         // is set. Flight mode reads off for a Power State Wireless of 0 but on for the wireless
         // key's FlightMode 1. AlarmTime is two little-endian bytes of minutes: {0xC2, 0x01} is
         // 450, so 07:30, while 1500, -30 ({0xE2, 0xFF}) and a single byte all read as zero time.
         // AlarmFlags 0x03 reads on, and AlarmDays uses only its first byte, 0x0C = 12.
         return Show(unsigned(s.AvailableNetwork.GetValue())) + " " + Show(unsigned(s.ConnectedNetwork.GetValue()));
       },
       "8 8"},
      {"network CSD",
       {Dword(HKLM, kPhone, u"Cellular System Available", 0x80000000)},
       [](MachineStatus& s) { return Show(unsigned(s.AvailableNetwork.GetValue())); },
       "1"},
      {"no network",
       {Dword(HKLM, kPhone, u"Cellular System Available", 0)},
       [](MachineStatus& s) { return Show(unsigned(s.AvailableNetwork.GetValue())); },
       "0"},
      {"data on when the disabling flag is absent",
       {},
       [](MachineStatus& s) { return Show(s.DataRadioOn.GetValue()); },
       "true"},
      {"data off",
       {Dword(HKLM, kPhone, u"DataServicesDisabled", 1)},
       [](MachineStatus& s) { return Show(s.DataRadioOn.GetValue()); },
       "false"},
      {"flight mode off asks the wireless manager",
       {Dword(HKLM, u"System\\CurrentControlSet\\Control\\Power\\State", u"Wireless", 0)},
       [](MachineStatus& s) { return Show(s.FlightModeOff.GetValue()); },
       "true"},
      {"flight mode on",
       {Dword(HKLM, kWirelessKey, u"FlightMode", 1)},
       [](MachineStatus& s) { return Show(s.FlightModeOff.GetValue()); },
       "false"},
      {"alarm time 450 is 07:30",
       {Binary(HKLM, kClock0, u"AlarmTime", {0xC2, 0x01})},
       [](MachineStatus& s) { return Show(s.AlarmTime_0.GetValue()); },
       "0-0-0 7:30:0"},
      {"alarm time past the day is no time",
       {Binary(HKLM, kClock0, u"AlarmTime", {0xDC, 0x05})},
       [](MachineStatus& s) { return Show(s.AlarmTime_0.GetValue()); },
       "0-0-0 0:0:0"},
      {"negative alarm time is no time",
       {Binary(HKLM, kClock0, u"AlarmTime", {0xE2, 0xFF})},
       [](MachineStatus& s) { return Show(s.AlarmTime_0.GetValue()); },
       "0-0-0 0:0:0"},
      {"alarm time of one byte",
       {Binary(HKLM, kClock0, u"AlarmTime", {0x10})},
       [](MachineStatus& s) { return Show(s.AlarmTime_0.GetValue()); },
       "0-0-0 0:0:0"},
      {"alarm flags and days",
       {Binary(HKLM, kClock0, u"AlarmFlags", {0x03}), Binary(HKLM, kClock0, u"AlarmDays", {0x0C, 0xFF})},
       [](MachineStatus& s) { return Show(s.AlarmOn_0.GetValue()) + " " + Show(unsigned(s.AlarmDays_0.GetValue())); },
       "true 12"},
      {"busy 2",
       {Dword(HKCU, kCurrent, u"Busy Status", 2)},
       [](MachineStatus& s) { return Show(unsigned(s.CurrentAppointmentBusyStatus.GetValue())); },
       "1"},
      {"busy 1 is tentative",
       {Dword(HKCU, kCurrent, u"Busy Status", 1)},
       [](MachineStatus& s) { return Show(unsigned(s.CurrentAppointmentBusyStatus.GetValue())); },
       "4"},
      {"busy 7 is none",
       {Dword(HKCU, kCurrent, u"Busy Status", 7)},
       [](MachineStatus& s) { return Show(unsigned(s.CurrentAppointmentBusyStatus.GetValue())); },
       "0"},
      {"busy absent reads free",
       {},
       [](MachineStatus& s) { return Show(unsigned(s.AllDayAppointmentBusyStatus.GetValue())); },
       "2"},
      {"appointment time in local time",
       {Binary(HKCU, kCurrent, u"End Time", kFileTime)},
       [](MachineStatus& s) { return Show(s.CurrentAppointmentEndTime.GetValue()); },
       "2026-12-14 10:30:0"},
      {"appointment time of seven bytes",
       {Binary(HKCU, kCurrent, u"Start Time", {1, 2, 3, 4, 5, 6, 7})},
       [](MachineStatus& s) { return Show(s.CurrentAppointmentStartTime.GetValue()); },
       "0-0-0 0:0:0"},
      {"a text where a DWORD belongs reads the default",
       {Text(HKLM, kPhone, u"Signal Strength Raw", u"17")},
       [](MachineStatus& s) { return Show(s.SignalStrength.GetValue()); },
       "0"},
      {"a DWORD where a text belongs reads empty",
       {Dword(HKLM, kPhone, u"Current Operator Name", 5)},
       [](MachineStatus& s) { return Show(unsigned(s.MobileOperator.GetValue().length())); },
       "0"},
      {"a DWORD where binary belongs reads off",
       {Dword(HKLM, kClock0, u"AlarmFlags", 1)},
       [](MachineStatus& s) { return Show(s.AlarmOn_0.GetValue()); },
       "false"},
      {"hidden wireless reads 1 for any non-zero",
       {Dword(HKCU, kVelora, u"DoNotShowWireless", 7)},
       [](MachineStatus& s) { return Show(s.DoNotShowWireless.GetValue()); },
       "1"},
  };
}

// Parameterised over the ReaderCase rows; the MachineStatusTest fixture provides the device the
// values are written to.
class PropertyReaderTest : public velora::testing::MachineStatusTest,
                           public ::testing::WithParamInterface<ReaderCase> {};

// Storing comes before construction, so the instance sees only this row's values.
TEST_P(PropertyReaderTest, ReadsWhatThePhoneStored) {
  ASSERT_NO_FATAL_FAILURE(velora::testing::Store(GetParam().stored));
  MachineStatus status;
  // Busy Status maps 2 to 1, 1 (tentative) to 4, and 7 to 0, and absent reads 2 (free).
  // Appointment times are 8-byte FILETIMEs shown in local time, an hour past UTC on the sample
  // device, and 7 bytes read as zero time. A value of the wrong registry type reads its property's
  // default: 0, an empty string, or off. DoNotShowWireless reads 1 for any non-zero value, such as
  // 7.
  EXPECT_EQ(GetParam().read(status), GetParam().expected);
}

// CaseName builds each test's name from the row's what, so a failing row is reported by its
// description.
INSTANTIATE_TEST_SUITE_P(Table, PropertyReaderTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return velora::testing::CaseName(info.param.what); });

}  // namespace
