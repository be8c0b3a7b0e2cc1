/*
 * Keeps the phone's radios as registry sub-keys and serves the wireless-manager calls over them.
 * Each call rereads every radio into Radio records with ReadRadios, changes the records it needs
 * through Switch or WriteDword, and then publishes the new state through Publish. Device lists are
 * linked RDD nodes whose strings come from CopyText and are released by FreeDeviceList. Flight
 * mode marks each radio it switches off with FlightSaved, so leaving it switches on only those
 * radios. Tests inject failures through HRESULTs stored in the registry, which the honouring calls
 * check before they write.
 */
#include "platform/phone/wireless.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ce/error_words.h"
#include "platform/ce/registry/registry.h"
#include "platform/phone/phone_state.h"

namespace {

// The power-state key where SetWirelessState copies whether radios are allowed, after it writes
// FlightMode on the radio key.
constexpr char16_t kPowerStateKey[] = u"System\\CurrentControlSet\\Control\\Power\\State";

// One radio as the device root keeps it.
struct Radio {
  std::u16string key;  // its sub-key under kWirelessKey
  std::u16string name;
  std::u16string displayName;
  DWORD type = 0;
  DWORD state = 0;
  DWORD connected = 0;
  DWORD flightSaved = 0;
};

std::u16string RadioKey(const std::u16string& key) { return std::u16string(kWirelessKey) + u"\\" + key; }

// A missing or unreadable value reads as 0, so an absent State means off and an absent FlightMode
// means radios are allowed.
DWORD ReadDword(const std::u16string& key, const char16_t* name) {
  DWORD value = 0;
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), name, &value))) return 0;
  return value;
}

// A failed read yields empty text rather than an error, so a radio without a DisplayName is still
// listed.
std::u16string ReadText(const std::u16string& key, const char16_t* name) {
  std::u16string text;
  if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, key.c_str(), name, &text))) text.clear();
  return text;
}

// Returns a fresh snapshot on each call; nothing is cached between calls, so every call sees the
// registry as it is then.
std::vector<Radio> ReadRadios() {
  std::vector<Radio> radios;
  for (std::u16string& name : ce::RegistrySubKeyNames(HKEY_LOCAL_MACHINE, kWirelessKey)) {
    Radio radio;
    radio.key = std::move(name);
    const std::u16string key = RadioKey(radio.key);
    radio.name = ReadText(key, u"Name");
    radio.displayName = ReadText(key, u"DisplayName");
    radio.type = ReadDword(key, u"Type");
    radio.state = ReadDword(key, u"State");
    radio.connected = ReadDword(key, u"Connected");
    radio.flightSaved = ReadDword(key, u"FlightSaved");
    radios.push_back(std::move(radio));
  }
  return radios;
}

// Writes under the radio's own sub-key, which is its key and not its Name.
HRESULT WriteDword(const Radio& radio, const char16_t* name, DWORD value) {
  return RegistrySetDWORD(HKEY_LOCAL_MACHINE, RadioKey(radio.key).c_str(), name, value);
}

// What the phone shows its programs of the radio.
HRESULT Publish(const Radio& radio) {
  // A phone radio that is off sets the radio-off status bit. A Wi-Fi radio reports a link only
  // while on, so State 0 with Connected 1 still publishes as disconnected. Other types publish
  // nothing.
  if (radio.type == RADIO_DEVICE_PHONE) return phone::SetStatusBits(phone::kStatusRadioOff, radio.state == 0);
  if (radio.type == RADIO_DEVICE_WIFI) return phone::SetWifiBits(radio.state != 0, radio.state != 0 && radio.connected);
  return S_OK;
}

// Turning off a connected radio also clears Connected, so a stored link never outlasts the radio;
// publishing happens only after every write has succeeded.
HRESULT Switch(Radio& radio, DWORD state) {
  radio.state = state;
  HRESULT hr = WriteDword(radio, u"State", state);
  if (SUCCEEDED(hr) && state == 0 && radio.connected != 0) {
    radio.connected = 0;
    hr = WriteDword(radio, u"Connected", 0);
  }
  return FAILED(hr) ? hr : Publish(radio);
}

// Allocated with new[] so that FreeDeviceList can release the text with delete[]; the terminator
// is added for callers that expect C strings.
char16_t* CopyText(const std::u16string& text) {
  auto* copy = new char16_t[text.size() + 1];
  std::copy(text.begin(), text.end(), copy);
  copy[text.size()] = u'\0';
  return copy;
}

// Compares the whole Name exactly, so case matters; with duplicate names the first sub-key in the
// snapshot wins.
Radio* FindByName(std::vector<Radio>& radios, const char16_t* name) {
  const auto found = std::ranges::find(radios, std::u16string_view(name), &Radio::name);
  return found == radios.end() ? nullptr : &*found;
}

// A failure a test asked the call to report: a failing HRESULT stored under
// the given name on the key; S_OK when none is.
HRESULT InjectedFailure(const std::u16string& key, const char16_t* name) {
  // Any stored value with its top bit clear counts as no failure, and so does 0 for a value that
  // is absent.
  const HRESULT failure = static_cast<HRESULT>(ReadDword(key, name));
  return FAILED(failure) ? failure : S_OK;
}

}  // namespace

// The flags are ignored. The list is set to null before the injected failure is checked, so a
// failing call leaves the caller with null.
HRESULT GetWirelessDevices(RDD** list, DWORD) {
  if (list == nullptr) return E_POINTER;
  *list = nullptr;
  if (const HRESULT failure = InjectedFailure(kWirelessKey, u"ListError"); FAILED(failure)) return failure;
  const std::vector<Radio> radios = ReadRadios();
  // Walks the radios backwards and prepends each node, so the finished list keeps the snapshot's
  // order: radios A then B give A then B. dwState and dwDesired both take State.
  for (auto radio = radios.rbegin(); radio != radios.rend(); ++radio) {
    *list =
        new RDD{CopyText(radio->name), CopyText(radio->displayName), radio->state, radio->state, radio->type, *list};
  }
  return S_OK;
}

HRESULT ChangeRadioState(RDD* device, DWORD state, DWORD) {
  // Only the record's device name is used to find the radio; its other fields are not consulted.
  if (device == nullptr || device->pszDeviceName == nullptr || state > 1) return E_INVALIDARG;
  std::vector<Radio> radios = ReadRadios();
  Radio* radio = FindByName(radios, device->pszDeviceName);
  if (radio == nullptr) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // The injected failure is looked up on the matched radio's sub-key, so a radio that is missing
  // reports not-found first.
  if (const HRESULT failure = InjectedFailure(RadioKey(radio->key), u"ChangeError"); FAILED(failure)) return failure;
  const HRESULT hr = Switch(*radio, state);
  // The caller's record follows the change only when the change succeeds.
  if (SUCCEEDED(hr)) device->dwState = state;
  return hr;
}

// Reads pNext before deleting each node and frees both strings the node owns; a null list returns
// S_OK at once.
HRESULT FreeDeviceList(RDD* list) {
  while (list != nullptr) {
    RDD* next = list->pNext;
    delete[] list->pszDeviceName;
    delete[] list->pszDisplayName;
    delete list;
    list = next;
  }
  return S_OK;
}

HRESULT GetWirelessState(DWORD* radiosAllowed) {
  if (radiosAllowed == nullptr) return E_POINTER;
  *radiosAllowed = ReadDword(kWirelessKey, u"FlightMode") == 0 ? 1 : 0;
  return S_OK;
}

HRESULT SetWirelessState(DWORD radiosAllowed) {
  if (radiosAllowed > 1) return E_INVALIDARG;
  if (const HRESULT failure = InjectedFailure(kWirelessKey, u"FlightModeError"); FAILED(failure)) return failure;
  const bool entering = radiosAllowed == 0;
  std::vector<Radio> radios = ReadRadios();
  for (Radio& radio : radios) {
    HRESULT hr = S_OK;
    // The mark is written before the switch, so a radio switched off here is switched back on
    // later; radios already off get no mark and stay off on leaving.
    if (entering && radio.state != 0) {
      hr = WriteDword(radio, u"FlightSaved", 1);
      if (SUCCEEDED(hr)) hr = Switch(radio, 0);
    } else if (!entering && radio.flightSaved != 0) {
      hr = WriteDword(radio, u"FlightSaved", 0);
      if (SUCCEEDED(hr)) hr = Switch(radio, 1);
    }
    // Stops at the first failure; radios handled before it keep their new state, and FlightMode is
    // not written.
    if (FAILED(hr)) return hr;
  }
  // FlightMode is written only after every radio has switched, and the power-state copy only after
  // FlightMode.
  const HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, kWirelessKey, u"FlightMode", entering ? 1 : 0);
  if (FAILED(hr)) return hr;
  return RegistrySetDWORD(HKEY_LOCAL_MACHINE, kPowerStateKey, u"Wireless", radiosAllowed);
}

HRESULT SetWifiConnected(const char16_t* deviceName, bool connected) {
  if (deviceName == nullptr) return E_INVALIDARG;
  std::vector<Radio> radios = ReadRadios();
  Radio* radio = FindByName(radios, deviceName);
  // A name that matches a radio of another type reads as not found.
  if (radio == nullptr || radio->type != RADIO_DEVICE_WIFI) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  // Connecting an adapter that is off fails; disconnecting is allowed in any state.
  if (connected && radio->state == 0) return E_FAIL;
  radio->connected = connected ? 1 : 0;
  const HRESULT hr = WriteDword(*radio, u"Connected", radio->connected);
  return FAILED(hr) ? hr : Publish(*radio);
}

int BthSetMode(DWORD mode) {
  // Indexed by mode: 0 passes no bits, 1 the connectable bit, 2 the discoverable bit.
  static constexpr DWORD kModeBits[] = {0, phone::kBluetoothConnectable, phone::kBluetoothDiscoverable};
  // Modes above 2 are rejected here, which keeps kModeBits[mode] in range.
  if (mode > BTH_DISCOVERABLE) return ERROR_INVALID_PARAMETER;
  HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, kWirelessKey, u"BluetoothMode", mode);
  if (SUCCEEDED(hr)) hr = phone::SetBluetoothBits(kModeBits[mode]);
  return static_cast<int>(SUCCEEDED(hr) ? ERROR_SUCCESS : ce::FailureErrorOf(hr));
}
