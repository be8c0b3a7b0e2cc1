// The radio properties written: one table of phones (radios, connections,
// failures the stand-ins were told to report), a write, what it threw and
// what the phone holds afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ce/files/journal.h"
#include "platform/net/ras.h"
#include "platform/phone/wireless.h"
#include "platform/ril/ril.h"
#include "services/machine_status/machine_status.h"
#include "tests/services/machine_status/machine_status_fixture.h"
#include "tests/services/machine_status/stored_values.h"
#include "tests/services/machine_status/write_case.h"

namespace {

using Velora::Services::BluetoothConnectionStatus;
using Velora::Services::MachineStatus;
using velora::testing::Dword;
using velora::testing::Join;
using velora::testing::Stored;
using velora::testing::StoredDword;
using velora::testing::Text;
using velora::testing::WriteCase;

const HKEY HKLM = HKEY_LOCAL_MACHINE;
// The radio name that WifiOn switches when no WLAN DeviceName is configured, as the first two
// cases show. The name is used as it stands.
constexpr char16_t kBuiltInWifi[] = u"{98C5250D-C29A-4985-AE5F-AFE5367E5006}\\TNETWLN1";
// Seeded as ChangeError, ListError, FlightModeError, CommandError or InitializeError to make that
// one operation fail.
constexpr DWORD kFailure = 0x80004005;

// A radio's sub-key under the wireless key, seeded as the stand-in keeps it.
struct Radio {
  // key is the sub-key name under kWirelessKey. state is 0 for off and 1 for on, as the expected
  // read-backs show.
  const char16_t* key;
  const char16_t* name;
  DWORD type;
  DWORD state;
};

// For example, key u"1" gives kWirelessKey followed by "\\1".
std::u16string RadioKey(const char16_t* key) { return std::u16string(kWirelessKey) + u"\\" + key; }

// Keys stay alive for the whole run: Stored holds pointers.
const std::u16string& Kept(std::u16string text) {
  // Each string sits in its own unique_ptr, so growing the vector moves only the pointers, and the
  // returned reference and its c_str() stay valid until the program ends. Nothing is ever freed or
  // shared, so each call adds another copy, even for the same key.
  static std::vector<std::unique_ptr<std::u16string>> kept;
  kept.push_back(std::make_unique<std::u16string>(std::move(text)));
  return *kept.back();
}

// Each radio adds three values, Name, Type and State, in that order, all under that radio's own
// key in HKLM.
std::vector<Stored> Radios(std::initializer_list<Radio> radios) {
  std::vector<Stored> stored;
  for (const Radio& radio : radios) {
    const char16_t* key = Kept(RadioKey(radio.key)).c_str();
    stored.push_back(Text(HKLM, key, u"Name", radio.name));
    stored.push_back(Dword(HKLM, key, u"Type", radio.type));
    stored.push_back(Dword(HKLM, key, u"State", radio.state));
  }
  return stored;
}

// Takes the radios by value and adds the extra values after them, so failure switches are seeded
// after the radio they apply to.
std::vector<Stored> With(std::vector<Stored> stored, std::initializer_list<Stored> more) {
  stored.insert(stored.end(), more);
  return stored;
}

// Gives the radio's State as StoredDword text, or "absent" if it was never written.
std::string State(const char16_t* radioKey) { return StoredDword(HKLM, Kept(RadioKey(radioKey)).c_str(), u"State"); }

std::string DataDisabled() { return StoredDword(HKLM, u"System\\State\\Phone", u"DataServicesDisabled"); }

std::vector<WriteCase> Cases() {
  // The setup passed as the last field of the data cases. It adds a modem connection "Internet"
  // and a vpn connection "Office", so the read-back can show which kind got hung up. An ASSERT
  // inside the lambda leaves only the lambda.
  const auto modemAndVpn = [] {
    ASSERT_EQ(RasAddConnection(u"Internet", u"modem"), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(RasAddConnection(u"Office", u"vpn"), DWORD(ERROR_SUCCESS));
  };
  const auto connectionsLeft = [] {
    // At most four connections are listed. Only the first entry's dwSize is set, which is the
    // field RasEnumConnections checks. Any failure gives "error" instead of names.
    RASCONN connections[4]{};
    connections[0].dwSize = sizeof(RASCONN);
    DWORD bytes = sizeof connections, count = 0;
    if (RasEnumConnections(connections, &bytes, &count) != ERROR_SUCCESS) return std::string("error");
    std::string names;
    for (DWORD i = 0; i < count; ++i) {
      const std::u16string name(connections[i].szEntryName);
      // The names are joined with commas in the order they are listed, and each char16_t is
      // narrowed into one char.
      names += (names.empty() ? "" : ",") + std::string(name.begin(), name.end());
    }
    return names;
  };
  return {
      {"wifi on switches the built-in adapter only when off",
       Radios({{u"1", kBuiltInWifi, RADIO_DEVICE_WIFI, 0}, {u"2", u"OtherWLAN", RADIO_DEVICE_WIFI, 0}}),
       [](MachineStatus& s) { s.WifiOn.SetValue(true); },
       "",
       [] {
         // Join separates the states with a space, radio 1 first. Only the built-in adapter is
         // switched on, and OtherWLAN stays at 0.
         return Join({State(u"1"), State(u"2")});
       },
       "0x00000001 0x00000000"},
      {"wifi on by the configured device name",
       With(Radios({{u"1", kBuiltInWifi, RADIO_DEVICE_WIFI, 0}, {u"2", u"OtherWLAN", RADIO_DEVICE_WIFI, 0}}),
            {Text(HKLM, u"Software\\Zeq\\Sendrik\\WLAN", u"DeviceName", u"OtherWLAN")}),
       [](MachineStatus& s) { s.WifiOn.SetValue(true); },
       "",
       [] {
         // With DeviceName set to OtherWLAN, the configured name wins and the built-in adapter is
         // left off.
         return Join({State(u"1"), State(u"2")});
       },
       "0x00000000 0x00000001"},
      {"wifi already on is not switched, so its failure never shows",
       With(Radios({{u"1", kBuiltInWifi, RADIO_DEVICE_WIFI, 1}}),
            {Dword(HKLM, Kept(RadioKey(u"1")).c_str(), u"ChangeError", kFailure)}),
       [](MachineStatus& s) { s.WifiOn.SetValue(true); },
       "",
       [] { return State(u"1"); },
       "0x00000001"},
      {"wifi on a phone without an adapter succeeds",
       Radios({{u"1", u"Cell", RADIO_DEVICE_PHONE, 1}}),
       [](MachineStatus& s) { s.WifiOn.SetValue(true); },
       "",
       [] { return State(u"1"); },
       "0x00000001"},
      {"phone off switches every phone radio that is on",
       Radios({{u"1", u"CellA", RADIO_DEVICE_PHONE, 1},
               {u"2", u"CellB", RADIO_DEVICE_PHONE, 1},
               {u"3", kBuiltInWifi, RADIO_DEVICE_WIFI, 1}}),
       [](MachineStatus& s) { s.PhoneRadioOn.SetValue(false); },
       "",
       [] {
         // Both phone radios go from 1 to 0, while the Wi-Fi radio under key 3 stays on.
         return Join({State(u"1"), State(u"2"), State(u"3")});
       },
       "0x00000000 0x00000000 0x00000001"},
      {"a failed switch is not hidden by a later success",
       With(Radios({{u"1", u"CellA", RADIO_DEVICE_PHONE, 1}, {u"2", u"CellB", RADIO_DEVICE_PHONE, 1}}),
            {Dword(HKLM, Kept(RadioKey(u"1")).c_str(), u"ChangeError", kFailure)}),
       [](MachineStatus& s) { s.PhoneRadioOn.SetValue(false); },
       "Failed to turn the phone radio off.",
       [] {
         // Radio 1 fails and keeps 1, but radio 2 is still switched off. The error text is
         // expected even though the last switch succeeded.
         return Join({State(u"1"), State(u"2")});
       },
       "0x00000001 0x00000000"},
      {"phone on that cannot list the radios",
       With(Radios({{u"1", u"CellA", RADIO_DEVICE_PHONE, 0}}), {Dword(HKLM, kWirelessKey, u"ListError", kFailure)}),
       [](MachineStatus& s) { s.PhoneRadioOn.SetValue(true); },
       "Failed to turn the phone radio off.",
       [] { return State(u"1"); },
       "0x00000000"},
      {"wifi off that fails",
       With(Radios({{u"1", kBuiltInWifi, RADIO_DEVICE_WIFI, 1}}),
            {Dword(HKLM, Kept(RadioKey(u"1")).c_str(), u"ChangeError", kFailure)}),
       [](MachineStatus& s) { s.WifiOn.SetValue(false); },
       "Failed to turn the wifi radio off.",
       [] { return State(u"1"); },
       "0x00000001"},
      {"flight mode that fails",
       With(Radios({{u"1", u"CellA", RADIO_DEVICE_PHONE, 1}}),
            {Dword(HKLM, kWirelessKey, u"FlightModeError", kFailure)}),
       [](MachineStatus& s) { s.FlightModeOff.SetValue(false); },
       "Failed to enter or leave fight mode.",
       [] {
         // A failed flight mode change leaves the phone radio on and never writes FlightMode.
         return Join({State(u"1"), StoredDword(HKLM, kWirelessKey, u"FlightMode")});
       },
       "0x00000001 absent"},
      {"flight mode on switches the radios off",
       Radios({{u"1", u"CellA", RADIO_DEVICE_PHONE, 1}}),
       [](MachineStatus& s) { s.FlightModeOff.SetValue(false); },
       "",
       [] {
         // Entering flight mode writes FlightMode as 1 and also switches the phone radio off.
         return Join({State(u"1"), StoredDword(HKLM, kWirelessKey, u"FlightMode")});
       },
       "0x00000000 0x00000001"},
      {"data off hangs up modem connections only and disables data",
       {},
       [](MachineStatus& s) { s.DataRadioOn.SetValue(false); },
       "",
       [=] {
         // Only the modem connection "Internet" is hung up, so "Office" is what remains, and
         // DataServicesDisabled becomes 1.
         return Join({connectionsLeft(), DataDisabled()});
       },
       "Office 0x00000001",
       modemAndVpn},
      {"data on does nothing",
       {},
       [](MachineStatus& s) { s.DataRadioOn.SetValue(true); },
       "",
       [=] {
         // Switching data on closes nothing and writes no DataServicesDisabled value.
         return Join({connectionsLeft(), DataDisabled()});
       },
       "Internet,Office absent",
       modemAndVpn},
      {"data off with a radio that does not implement the command",
       {Dword(HKLM, kRadioInterfaceKey, u"CommandError", 0x80004001)},
       [](MachineStatus& s) { s.DataRadioOn.SetValue(false); },
       "",
       DataDisabled,
       "absent"},
      {"data off with a radio that refuses the command",
       {Dword(HKLM, kRadioInterfaceKey, u"CommandError", kFailure)},
       [](MachineStatus& s) { s.DataRadioOn.SetValue(false); },
       "Failed to turn the data radio off.",
       [=] {
         // The radio refuses the command, yet the modem connection is already gone. Hanging up
         // therefore does not depend on the command, while the disable flag stays unwritten.
         return Join({connectionsLeft(), DataDisabled()});
       },
       "Office absent",
       modemAndVpn},
      {"data off with a radio that cannot be opened",
       {Dword(HKLM, kRadioInterfaceKey, u"InitializeError", kFailure)},
       [](MachineStatus& s) { s.DataRadioOn.SetValue(false); },
       "Failed to turn the data radio off.",
       DataDisabled,
       "absent"},
      {"data off without a radio that says it is not implemented",
       {Dword(HKLM, kRadioInterfaceKey, u"Absent", 0x80004001)},
       [](MachineStatus& s) { s.DataRadioOn.SetValue(false); },
       "",
       DataDisabled,
       "absent"},
      {"bluetooth none is off",
       {Dword(HKLM, kWirelessKey, u"BluetoothMode", BTH_DISCOVERABLE)},
       [](MachineStatus& s) { s.BluetoothStatus.SetValue(BluetoothConnectionStatus::None); },
       "",
       [] { return StoredDword(HKLM, kWirelessKey, u"BluetoothMode"); },
       "0x00000000"},
      {"bluetooth discoverable",
       {},
       [](MachineStatus& s) { s.BluetoothStatus.SetValue(BluetoothConnectionStatus::Discoverable); },
       "",
       [] { return StoredDword(HKLM, kWirelessKey, u"BluetoothMode"); },
       "0x00000002"},
      {"synchronising starts and the state follows",
       {},
       [](MachineStatus& s) { s.Synchronizing.SetValue(true); },
       "",
       [] {
         // The journal may be missing or empty, and then "none" is compared instead of its last
         // line. The case expects "sync start" as the last line written.
         const auto journal = ce::ReadJournalLines();
         return Join({StoredDword(HKLM, u"System\\State\\ActiveSync", u"Synchronizing"),
                      journal && !journal->empty() ? journal->back() : "none"});
       },
       "0x00000001 sync start"},
      {"synchronising stops",
       {Dword(HKLM, u"System\\State\\ActiveSync", u"Synchronizing", 1)},
       [](MachineStatus& s) { s.Synchronizing.SetValue(false); },
       "",
       [] { return StoredDword(HKLM, u"System\\State\\ActiveSync", u"Synchronizing"); },
       "0x00000000"},
  };
}

class RadioWriterTest : public velora::testing::MachineStatusTest, public ::testing::WithParamInterface<WriteCase> {};

// RunWriteCase seeds the settings, runs the action and compares what it threw and what it reads
// back with the row.
TEST_P(RadioWriterTest, SwitchesThePhone) { velora::testing::RunWriteCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Table, RadioWriterTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return velora::testing::CaseName(info.param.what); });

}  // namespace
