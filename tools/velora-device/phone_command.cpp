/*
 * Implements the "phone" device command. RunPhone takes the first argument as a word, finds it in
 * kPhoneWords and passes the remaining arguments to that word's handler. Most handlers check their
 * words with OnlyWord, ParseNumber or ParseNetwork, call one setter from the phone, wireless,
 * sound or SIM layers, and turn the HRESULT into an exit code through Done. Handlers that print
 * nothing are wrapped by Silent to fit the table's three-stream signature. kPhoneCommand pairs the
 * dispatcher with its usage text.
 */
#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"
#include "platform/phone/phone_state.h"
#include "platform/phone/sim.h"
#include "platform/phone/wireless.h"
#include "platform/shell/sound.h"
#include "services/machine_status/enum_names.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/commands.h"
#include "tools/velora-device/phone_calendar.h"
#include "tools/velora-device/phone_imsi_word.h"
#include "tools/velora-device/phone_line_words.h"

namespace velora::device {
namespace {

using Velora::Services::EnumNames;
using Velora::Services::NetworkType;

std::optional<DWORD> ParseNumber(std::string_view word) {
  DWORD value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be digits that fit in a DWORD; a sign, a trailing character, an empty word
  // or an out-of-range value yields nullopt.
  if (ec != std::errc() || end != word.data() + word.size() || word.empty()) return std::nullopt;
  return value;
}

// The word's place in the list, if it is one of them.
std::optional<size_t> Choice(std::string_view word, std::initializer_list<std::string_view> words) {
  // Example: "off" among {"on", "off"} gives 1; handlers compare this index rather than the word
  // itself.
  const auto found = std::ranges::find(words, word);
  if (found == words.end()) return std::nullopt;
  return static_cast<size_t>(found - words.begin());
}

// The bit of "Cellular System Available" that each NetworkType stands for.
DWORD NetworkBit(NetworkType::Value type) {
  // Each named type maps to one bit, and None maps to no bit.
  switch (type) {
    case NetworkType::None: return 0;
    case NetworkType::CSD: return phone::kNetworkCsd;
    case NetworkType::GPRS: return phone::kNetworkGprs;
    case NetworkType::EDGE: return phone::kNetworkEdge;
    case NetworkType::RTT: return phone::kNetworkRtt;
    case NetworkType::EVDO: return phone::kNetworkEvdo;
    case NetworkType::EVDV: return phone::kNetworkEvdv;
    case NetworkType::UMTS: return phone::kNetworkUmts;
    case NetworkType::HSDPA: return phone::kNetworkHsdpa;
  }
  // A value outside the named cases also gives 0.
  return 0;
}

std::optional<DWORD> ParseNetwork(std::string_view word) {
  // The word must match a name that EnumNames lists for NetworkType exactly, including case; the
  // matched value is then turned into its bit.
  for (const auto& entry : EnumNames<NetworkType::Value>()) {
    if (entry.name == word) return NetworkBit(static_cast<NetworkType::Value>(entry.value));
  }
  return std::nullopt;
}

// Folds a setter's HRESULT into the exit code; `what` completes the "cannot ..." message.
int Done(HRESULT hr, std::ostream& err, const std::string& what) {
  return SUCCEEDED(hr) ? kExitOk : Fail(err, "cannot " + what + StoreResultReason(hr));
}

// Switches the first radio of the type, and a Wi-Fi adapter's link.
HRESULT SwitchRadio(DWORD type, DWORD state, std::optional<bool> connected) {
  // list holds the device chain that GetWirelessDevices fills in, and it is freed below after any
  // successful listing.
  RDD* list = nullptr;
  HRESULT hr = GetWirelessDevices(&list, 0);
  if (FAILED(hr)) return hr;
  // If no radio of the type is found, the result stays file-not-found.
  hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  for (RDD* radio = list; radio != nullptr; radio = radio->pNext) {
    if (radio->DeviceType != type) continue;
    // Only the first radio of the type is switched. The Wi-Fi link is set only when the radio
    // change succeeded and a link state was asked for.
    hr = ChangeRadioState(radio, state, 1);
    if (SUCCEEDED(hr) && connected) hr = SetWifiConnected(radio->pszDeviceName, *connected);
    break;
  }
  FreeDeviceList(list);
  return hr;
}

HRESULT SetSoundType(DWORD type) {
  // The struct is zeroed so unused fields, including the path names, start empty.
  SNDFILEINFO info{};
  info.sstType = type;
  return SndSetSound(SND_EVENT_ALL, &info, FALSE);
}

HRESULT SetRingTone(const std::u16string& path) {
  SNDFILEINFO info{};
  info.sstType = SND_SOUNDTYPE_FILE;
  // RingTone rejects paths of MAX_PATH characters or more, so the copy is always whole and the
  // zeroed buffer keeps a terminator.
  path.copy(info.szPathName, MAX_PATH - 1);
  // The name a settings screen shows: the file's name without its folder and type.
  std::u16string name = path.substr(path.find_last_of(u'\\') + 1);
  // With no backslash, find_last_of gives npos, and npos + 1 wraps to 0, keeping the whole string;
  // with no dot, substr keeps the whole name. Example: \Windows\ring.wav gives "ring".
  name = name.substr(0, name.find_last_of(u'.'));
  name.copy(info.szDisplayName, MAX_PATH - 1);
  return SndSetSound(SND_EVENT_RINGTONE_LINE1, &info, FALSE);
}

// The card as SimGetPhoneLockedState will find it.
HRESULT SetSim(size_t state) {
  HKEY key = nullptr;
  // Earlier error values are removed first so that a card marked absent before does not stay
  // absent. If the key cannot be opened, the deletion is skipped and the write below still runs.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSimStateKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
    for (const char16_t* name : {u"InitializeError", u"QueryError", u"QueryErrorCount"}) RegDeleteValueW(key, name);
    RegCloseKey(key);
  }
  // state is the index of ready, locked or absent. Absent writes the no-card QueryError and leaves
  // LockedState as it was; ready and locked write LockedState.
  if (state == 2) return RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSimStateKey, u"QueryError", DWORD(kSimErrorNoCard));
  return RegistrySetDWORD(
      HKEY_LOCAL_MACHINE, kSimStateKey, u"LockedState", state == 0 ? SIM_LOCKEDSTATE_READY : SIM_LOCKEDSTATE_SIM_PIN);
}

using Words = std::vector<std::string>;

// The one word a form takes, as its place among the choices.
std::optional<size_t> OnlyWord(const Words& words, std::initializer_list<std::string_view> choices) {
  // Zero words or several words give nullopt, the same as an unknown word.
  return words.size() == 1 ? Choice(words[0], choices) : std::nullopt;
}

int Signal(const Words& words, std::ostream& err) {
  // N is passed to SetSignalStrength with no check beyond fitting in a DWORD.
  const auto raw = words.size() == 1 ? ParseNumber(words[0]) : std::nullopt;
  return raw ? Done(phone::SetSignalStrength(*raw), err, "set the signal") : UsageError(err, "phone signal");
}

int Network(const Words& words, std::ostream& err) {
  const auto bits = words.size() == 1 ? ParseNetwork(words[0]) : std::nullopt;
  return bits ? Done(phone::SetAvailableNetwork(*bits), err, "set the network") : UsageError(err, "phone network");
}

int Data(const Words& words, std::ostream& err) {
  const auto onOff = OnlyWord(words, {"on", "off"});
  // "on" is index 0, so it switches data services on.
  return onOff ? Done(phone::SetDataServices(*onOff == 0), err, "switch data") : UsageError(err, "phone data");
}

int Roaming(const Words& words, std::ostream& err) {
  const auto onOff = OnlyWord(words, {"on", "off"});
  if (!onOff) return UsageError(err, "phone roaming");
  // "on" sets the roaming status bit and "off" clears it.
  return Done(phone::SetStatusBits(phone::kStatusRoaming, *onOff == 0), err, "set roaming");
}

int Service(const Words& words, std::ostream& err) {
  const auto onOff = OnlyWord(words, {"on", "off"});
  if (!onOff) return UsageError(err, "phone service");
  // The bit means no service, so "off" (index 1) sets it and "on" clears it.
  return Done(phone::SetStatusBits(phone::kStatusNoService, *onOff == 1), err, "set the service");
}

int Call(const Words& words, std::ostream& err) {
  const auto call = OnlyWord(words, {"incoming", "outgoing", "none"});
  if (!call) return UsageError(err, "phone call");
  // Both call bits are cleared first so at most one ends up set; "none" (index 2) stops after the
  // clearing.
  HRESULT hr = phone::SetStatusBits(phone::kStatusIncomingCall | phone::kStatusOutgoingCall, false);
  if (SUCCEEDED(hr) && *call < 2) {
    hr = phone::SetStatusBits(*call == 0 ? phone::kStatusIncomingCall : phone::kStatusOutgoingCall, true);
  }
  return Done(hr, err, "set the call");
}

int Battery(const Words& words, std::ostream& err) {
  // "80 charging" gives 80 with charging set. Any second word other than "charging" is a usage
  // error, and percentages above 100 are rejected.
  const bool charging = words.size() == 2 && words[1] == "charging";
  const auto percent = words.size() == 1 || charging ? ParseNumber(words[0]) : std::nullopt;
  if (!percent || *percent > 100) return UsageError(err, "phone battery");
  return Done(phone::SetBattery(*percent, charging), err, "set the battery");
}

int FlightMode(const Words& words, std::ostream& err) {
  const auto onOff = OnlyWord(words, {"on", "off"});
  // "on" (index 0) passes 0 to SetWirelessState, and "off" passes 1.
  return onOff ? Done(SetWirelessState(*onOff == 0 ? 0 : 1), err, "switch flight mode")
               : UsageError(err, "phone flightmode");
}

int Cell(const Words& words, std::ostream& err) {
  const auto onOff = OnlyWord(words, {"on", "off"});
  if (!onOff) return UsageError(err, "phone cell");
  // "on" passes radio state 1 and "off" passes 0, with no Wi-Fi link change.
  return Done(SwitchRadio(RADIO_DEVICE_PHONE, *onOff == 0 ? 1 : 0, std::nullopt), err, "switch the phone radio");
}

int Wifi(const Words& words, std::ostream& err) {
  const auto wifi = OnlyWord(words, {"off", "on", "connected"});
  if (!wifi) return UsageError(err, "phone wifi");
  // "off" leaves the link alone. "on" brings the radio up with the link set to not connected, and
  // "connected" brings it up connected.
  const auto connected = *wifi == 0 ? std::nullopt : std::optional<bool>(*wifi == 2);
  return Done(SwitchRadio(RADIO_DEVICE_WIFI, *wifi == 0 ? 0 : 1, connected), err, "switch the Wi-Fi radio");
}

int Bluetooth(const Words& words, std::ostream& err) {
  const auto mode = OnlyWord(words, {"off", "connectable", "discoverable"});
  if (!mode) return UsageError(err, "phone bluetooth");
  // The word's index, from 0 to 2, is passed straight through as the mode.
  const int rc = BthSetMode(static_cast<DWORD>(*mode));
  return rc == ERROR_SUCCESS ? kExitOk
                             : Fail(err, "cannot switch Bluetooth" + StoreErrorReason(static_cast<DWORD>(rc)));
}

int Sound(const Words& words, std::ostream& err) {
  // This array is indexed by the word's position in the list below, so both must keep the same
  // order.
  static constexpr DWORD kTypes[] = {SND_SOUNDTYPE_ON, SND_SOUNDTYPE_VIBRATE, SND_SOUNDTYPE_NONE};
  const auto sound = OnlyWord(words, {"on", "vibrate", "none"});
  return sound ? Done(SetSoundType(kTypes[*sound]), err, "set the sound") : UsageError(err, "phone sound");
}

int RingTone(const Words& words, std::ostream& err) {
  const auto path = words.size() == 1 ? ce::TryUtf8ToUtf16(words[0]) : std::nullopt;
  // The path must convert from UTF-8 and stay under MAX_PATH characters.
  if (!path || path->size() >= MAX_PATH) return UsageError(err, "phone ringtone");
  return Done(SetRingTone(*path), err, "set the ring tone");
}

int Sim(const Words& words, std::ostream& err) {
  const auto sim = OnlyWord(words, {"ready", "locked", "absent"});
  // The index 0, 1 or 2 for ready, locked or absent is the value SetSim expects.
  return sim ? Done(SetSim(*sim), err, "set the SIM") : UsageError(err, "phone sim");
}

struct PhoneWord {
  std::string_view word;
  // run receives the arguments after the word, an output stream and an error stream.
  int (*run)(const Words& words, std::ostream& out, std::ostream& err);
};

// A word that prints nothing.
template <int (*Run)(const Words&, std::ostream&)>
int Silent(const Words& words, std::ostream&, std::ostream& err) {
  return Run(words, err);
}

// RunPhone searches this table in order. The last five entries take the output stream themselves,
// so they are listed without Silent.
constexpr PhoneWord kPhoneWords[] = {
    {"signal", Silent<Signal>},
    {"network", Silent<Network>},
    {"data", Silent<Data>},
    {"roaming", Silent<Roaming>},
    {"service", Silent<Service>},
    {"call", Silent<Call>},
    {"battery", Silent<Battery>},
    {"flightmode", Silent<FlightMode>},
    {"cell", Silent<Cell>},
    {"wifi", Silent<Wifi>},
    {"bluetooth", Silent<Bluetooth>},
    {"sound", Silent<Sound>},
    {"ringtone", Silent<RingTone>},
    {"sim", Silent<Sim>},
    {"alarm", Silent<SetAlarm>},
    {"appointment", Silent<SetAppointment>},
    {"connect", ConnectWord},
    {"disconnect", DisconnectWord},
    {"connections", ConnectionsWord},
    {"number", NumberWord},
    {"imsi", ImsiWord},
};

int RunPhone(const Words& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "phone");
  const auto found = std::ranges::find(kPhoneWords, std::string_view(args[0]), &PhoneWord::word);
  if (found == std::end(kPhoneWords)) return UsageError(err, "phone");
  // The handler receives a copy of the arguments that follow the command word.
  return found->run(Words(args.begin() + 1, args.end()), out, err);
}

}  // namespace

// The second field is the usage text, one line per form, with a tab before each explanation.
const Command kPhoneCommand{
    "phone",
    "phone signal N | network TYPE | data on|off\tthe radio's state (TYPE: a NetworkType name)\n"
    "phone roaming on|off | service on|off\n"
    "phone call incoming|outgoing|none | battery PERCENT [charging]\n"
    "phone flightmode on|off | cell on|off\tthe radios; flight mode off restores those it switched off\n"
    "phone wifi off|on|connected | bluetooth off|connectable|discoverable\n"
    "phone sound on|vibrate|none | ringtone PATH\tthe sound type and the ring tone's file\n"
    "phone sim ready|locked|absent\n"
    "phone alarm N HH:MM mon,tue,... | alarm N off\tthe alarm clocks, N: 0, 1, 2\n"
    "phone appointment W SUBJECT FROM TO [free|tentative|busy|away]\n"
    "\tW: current, next or allday\n"
    "\tFROM, TO: YYYY-MM-DDTHH:MM[:SS], phone local\n"
    "phone appointment W clear\n"
    "phone connect NAME DEVICETYPE | disconnect NAME\ta dial-up connection (DEVICETYPE: modem, vpn ...)\n"
    "phone connections\tthe connections: name and device type\n"
    "phone number TEXT\tthe cellular line's address\n"
    "phone imsi TEXT\tthe identity the SIM answers (any text)\n",
    RunPhone};

}  // namespace velora::device
