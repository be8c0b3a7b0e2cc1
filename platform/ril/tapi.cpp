/*
 * Answers the line-device calls from the registry alone. Every call that takes a device index
 * reads the lines again, so device N is the Nth sub-key in the order RegistrySubKeyNames gives at
 * that moment. Applications are tracked only as handles in g_apps: lineInitializeEx adds one,
 * lineShutdown removes it, and other calls with an unknown handle fail before the device is
 * checked. Both capability calls use FillText to place their one text behind the fixed part.
 */
#include "platform/ril/tapi.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/ce/registry/registry.h"

namespace {

// key is the sub-key name. name and address are empty when their values cannot be read.
struct Line {
  std::u16string key;
  std::u16string name;
  std::u16string address;
};

std::mutex g_appsMutex;              // guards g_apps
std::set<HLINEAPP> g_apps;           // the initialised applications
// Handles count up from 1 and are not reused after shutdown, so a stale handle is not taken by a
// later application.
std::atomic<HLINEAPP> g_lastApp{0};  // handles are never handed out twice

bool IsOpen(HLINEAPP app) {
  std::lock_guard lock(g_appsMutex);
  return g_apps.count(app) == 1;
}

std::u16string LineKey(const std::u16string& key) { return std::u16string(kTelephonyLinesKey) + u"\\" + key; }

std::vector<Line> ReadLines() {
  std::vector<Line> lines;
  for (std::u16string& name : ce::RegistrySubKeyNames(HKEY_LOCAL_MACHINE, kTelephonyLinesKey)) {
    Line line;
    line.key = std::move(name);
    const std::u16string key = LineKey(line.key);
    if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, key.c_str(), u"Name", &line.name))) line.name.clear();
    if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, key.c_str(), u"Address", &line.address))) {
      line.address.clear();
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// Places the text with its terminator after the fixed part when it fits;
// the needed size is always set.
template <class Caps>
void FillText(Caps* caps, const std::u16string& text, DWORD Caps::*size, DWORD Caps::*offset) {
  // Take the name "Cellular Line", 13 characters: it needs 28 bytes, and LINEDEVCAPS's seven
  // DWORDs are another 28, so the needed size is 56. A record with dwTotalSize 28 gets used size
  // 28 and a zero text size and offset; one of 56 or more gets the text at offset 28.
  const DWORD textBytes = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  caps->dwNeededSize = static_cast<DWORD>(sizeof(Caps)) + textBytes;
  if (caps->dwNeededSize > caps->dwTotalSize) {
    caps->dwUsedSize = sizeof(Caps);
    caps->*size = 0;
    caps->*offset = 0;
    return;
  }
  std::memcpy(reinterpret_cast<BYTE*>(caps) + sizeof(Caps), text.c_str(), textBytes);
  caps->*size = textBytes;
  caps->*offset = sizeof(Caps);
  caps->dwUsedSize = caps->dwNeededSize;
}

LONG CheckDevice(HLINEAPP app, DWORD device, const std::vector<Line>& lines) {
  if (!IsOpen(app)) return LINEERR_INVALAPPHANDLE;
  if (device >= lines.size()) return LINEERR_BADDEVICEID;
  return 0;
}

}  // namespace

LONG lineInitializeEx(HLINEAPP* app, const char16_t* appName, DWORD* deviceCount, DWORD* apiVersion,
                      LINEINITIALIZEEXPARAMS* params) {
  if (app == nullptr || appName == nullptr || deviceCount == nullptr || apiVersion == nullptr || params == nullptr) {
    return LINEERR_INVALPOINTER;
  }
  if (params->dwTotalSize < sizeof(LINEINITIALIZEEXPARAMS)) return LINEERR_STRUCTURETOOSMALL;
  DWORD stored = 0;
  // A stored value stops initialisation only when it is a failing HRESULT. A 0 or any value
  // without the high bit lets it go on.
  if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kTelephonyKey, u"InitializeError", &stored)) &&
      FAILED(static_cast<HRESULT>(stored))) {
    return static_cast<LONG>(stored);
  }
  params->dwNeededSize = params->dwUsedSize = sizeof(LINEINITIALIZEEXPARAMS);
  *deviceCount = static_cast<DWORD>(ReadLines().size());
  *apiVersion = TAPI_CURRENT_VERSION;
  std::lock_guard lock(g_appsMutex);
  *app = ++g_lastApp;
  g_apps.insert(*app);
  return 0;
}

LONG lineNegotiateAPIVersion(HLINEAPP app, DWORD device, DWORD lowVersion, DWORD highVersion, DWORD* apiVersion) {
  if (apiVersion == nullptr) return LINEERR_INVALPOINTER;
  if (const LONG error = CheckDevice(app, device, ReadLines()); error != 0) return error;
  // Only ranges that include TAPI_CURRENT_VERSION are accepted. The range 0x10004 to 0x20000
  // agrees on 0x20000, while 0x10000 to 0x10004 fails.
  if (lowVersion > TAPI_CURRENT_VERSION || highVersion < TAPI_CURRENT_VERSION) return LINEERR_INCOMPATIBLEAPIVERSION;
  *apiVersion = TAPI_CURRENT_VERSION;
  return 0;
}

LONG lineGetDevCaps(HLINEAPP app, DWORD device, DWORD apiVersion, LINEDEVCAPS* caps) {
  if (caps == nullptr) return LINEERR_INVALPOINTER;
  const std::vector<Line> lines = ReadLines();
  if (const LONG error = CheckDevice(app, device, lines); error != 0) return error;
  // Checks run in the order app, device, version, size, so a bad handle is reported before a bad
  // device id.
  if (apiVersion != TAPI_CURRENT_VERSION) return LINEERR_INCOMPATIBLEAPIVERSION;
  if (caps->dwTotalSize < sizeof(LINEDEVCAPS)) return LINEERR_STRUCTURETOOSMALL;
  // The permanent id is the device's current index. One address is reported, matching
  // lineGetAddressCaps, which accepts address 0 only.
  caps->dwPermanentLineID = device;
  caps->dwNumAddresses = 1;
  FillText(caps, lines[device].name, &LINEDEVCAPS::dwLineNameSize, &LINEDEVCAPS::dwLineNameOffset);
  return 0;
}

LONG lineGetAddressCaps(HLINEAPP app, DWORD device, DWORD address, DWORD apiVersion, LINEADDRESSCAPS* caps) {
  if (caps == nullptr) return LINEERR_INVALPOINTER;
  const std::vector<Line> lines = ReadLines();
  if (const LONG error = CheckDevice(app, device, lines); error != 0) return error;
  if (address != 0) return LINEERR_INVALADDRESSID;
  if (apiVersion != TAPI_CURRENT_VERSION) return LINEERR_INCOMPATIBLEAPIVERSION;
  if (caps->dwTotalSize < sizeof(LINEADDRESSCAPS)) return LINEERR_STRUCTURETOOSMALL;
  caps->dwLineDeviceID = device;
  FillText(caps, lines[device].address, &LINEADDRESSCAPS::dwAddressSize, &LINEADDRESSCAPS::dwAddressOffset);
  return 0;
}

LONG lineShutdown(HLINEAPP app) {
  std::lock_guard lock(g_appsMutex);
  // A second shutdown of the same handle, or of one never handed out, answers
  // LINEERR_INVALAPPHANDLE.
  return g_apps.erase(app) == 1 ? 0 : LINEERR_INVALAPPHANDLE;
}

HRESULT SetCellularLineAddress(std::u16string_view address) {
  const std::u16string text(address);
  for (const Line& line : ReadLines()) {
    // The first line named kCellularLineName gets the address. Only when none exists is the
    // "Cellular" sub-key written: Name first, then Address only if that succeeded.
    if (line.name == kCellularLineName) {
      return RegistrySetString(HKEY_LOCAL_MACHINE, LineKey(line.key).c_str(), u"Address", text.c_str());
    }
  }
  const std::u16string key = LineKey(u"Cellular");
  const HRESULT hr = RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"Name", kCellularLineName);
  return FAILED(hr) ? hr : RegistrySetString(HKEY_LOCAL_MACHINE, key.c_str(), u"Address", text.c_str());
}
