/*
 * Serves the remote-access calls from the registry key of connections, rereading its sub-keys on
 * every call, so nothing is cached between calls. Adding a connection takes the next number from
 * NextHandle and writes it together with the device type. Enumeration, status and hang-up find
 * connections by that number through the same reading. A hang-up deletes the sub-key first and
 * writes its journal line after.
 */
#include "platform/net/ras.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ce/errno_errors.h"
#include "platform/ce/error_words.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"

namespace {

struct Connection {
  std::u16string name;
  std::u16string deviceType;
  DWORD handle = 0;
};

std::u16string ConnectionKey(const std::u16string& name) { return std::u16string(kConnectionsKey) + u"\\" + name; }

// A sub-key that lacks either value is skipped, so it is neither listed nor found by handle.
std::vector<Connection> ReadConnections() {
  std::vector<Connection> connections;
  for (std::u16string& name : ce::RegistrySubKeyNames(HKEY_LOCAL_MACHINE, kConnectionsKey)) {
    Connection connection;
    connection.name = std::move(name);
    const std::u16string key = ConnectionKey(connection.name);
    if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, key.c_str(), u"DeviceType", &connection.deviceType)) ||
        FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, key.c_str(), u"Handle", &connection.handle))) {
      continue;
    }
    connections.push_back(std::move(connection));
  }
  return connections;
}

// Handle 0 is never a connection, even when a sub-key stores 0 as its handle.
std::optional<Connection> FindConnection(HRASCONN handle) {
  const std::vector<Connection> connections = ReadConnections();
  const auto found = std::ranges::find(connections, handle, &Connection::handle);
  if (found == connections.end() || handle == 0) return std::nullopt;
  return *found;
}

std::span<const uint8_t> ValueBytes(const void* data, size_t size) { return {static_cast<const uint8_t*>(data), size}; }

// Zero-fills the whole field and copies at most N-1 characters, so the text always ends in a
// terminator; a 25-character text in a 21-slot field keeps its first 20.
template <size_t N>
void CopyText(const std::u16string& text, char16_t (&field)[N]) {
  std::fill(std::begin(field), std::end(field), u'\0');
  std::copy_n(text.begin(), std::min(text.size(), N - 1), field);
}

}  // namespace

DWORD RasEnumConnections(RASCONN* connections, DWORD* bytes, DWORD* count) {
  if (connections == nullptr || bytes == nullptr || count == nullptr) return ERROR_INVALID_PARAMETER;
  // Only the first record's size field is checked; the other records are written with it.
  if (connections->dwSize != sizeof(RASCONN)) return ERROR_INVALID_SIZE;
  const std::vector<Connection> active = ReadConnections();
  // Each connection takes one 52-byte record: three connections need 156 bytes, and a 104-byte
  // buffer gets 156 back with a count of 0.
  const DWORD needed = static_cast<DWORD>(active.size() * sizeof(RASCONN));
  *count = 0;
  if (needed > *bytes) {
    *bytes = needed;
    return ERROR_BUFFER_TOO_SMALL;
  }
  for (size_t index = 0; index < active.size(); ++index) {
    connections[index].dwSize = sizeof(RASCONN);
    connections[index].hrasconn = active[index].handle;
    CopyText(active[index].name, connections[index].szEntryName);
  }
  *bytes = needed;
  *count = static_cast<DWORD>(active.size());
  return ERROR_SUCCESS;
}

DWORD RasGetConnectStatus(HRASCONN handle, RASCONNSTATUS* status) {
  if (status == nullptr) return ERROR_INVALID_PARAMETER;
  if (status->dwSize != sizeof(RASCONNSTATUS)) return ERROR_INVALID_SIZE;
  const std::optional<Connection> connection = FindConnection(handle);
  if (!connection) return ERROR_INVALID_HANDLE;
  // Every listed connection counts as connected with no error; the stored name also fills the
  // device-name field.
  status->rasconnstate = RASCS_Connected;
  status->dwError = 0;
  CopyText(connection->deviceType, status->szDeviceType);
  CopyText(connection->name, status->szDeviceName);
  return ERROR_SUCCESS;
}

DWORD RasHangUp(HRASCONN handle) {
  const std::optional<Connection> connection = FindConnection(handle);
  if (!connection) return ERROR_INVALID_HANDLE;
  HKEY list = nullptr;
  // When the list key cannot be opened, the registry's code is returned and the connection stays
  // listed.
  if (const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kConnectionsKey, 0, KEY_ALL_ACCESS, &list);
      opened != ERROR_SUCCESS) {
    return static_cast<DWORD>(opened);
  }
  const LONG deleted = RegDeleteKeyW(list, connection->name.c_str());
  RegCloseKey(list);
  if (deleted != ERROR_SUCCESS) return static_cast<DWORD>(deleted);
  // The journal line is written only after the key is gone; when that write fails, the errno it
  // left becomes the answer.
  if (ce::AppendJournalLine(u"connection hangup " + connection->name)) return ERROR_SUCCESS;
  return ce::ErrorFromErrno(errno);
}

DWORD RasAddConnection(const char16_t* name, const char16_t* deviceType) {
  if (name == nullptr || deviceType == nullptr) return ERROR_INVALID_PARAMETER;
  const std::u16string entry(name);
  // A backslash would make the name a deeper key path, so it is refused; the lengths match the
  // fixed record fields of 20 and 16 characters plus a terminator.
  if (entry.empty() || entry.size() > RAS_MaxEntryName || entry.find(u'\\') != std::u16string::npos ||
      std::u16string_view(deviceType).size() > RAS_MaxDeviceType) {
    return ERROR_INVALID_PARAMETER;
  }
  DWORD next = 0;
  // A missing counter counts as 0, so the first connection gets handle 1.
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kConnectionsKey, u"NextHandle", &next))) next = 0;
  ++next;
  const std::u16string key = ConnectionKey(entry);
  // The counter is stored before the connection, so a failed value write still uses up that
  // number.
  HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, kConnectionsKey, u"NextHandle", next);
  if (SUCCEEDED(hr)) {
    // One write: a connection is never listed without its handle.
    const ce::RegistryValue values[] = {
        {u"DeviceType",
         REG_SZ,
         ValueBytes(deviceType, (std::u16string_view(deviceType).size() + 1) * sizeof(char16_t))},
        {u"Handle", REG_DWORD, ValueBytes(&next, sizeof next)}};
    hr = ce::RegistrySetValues(HKEY_LOCAL_MACHINE, key.c_str(), values);
  }
  return SUCCEEDED(hr) ? ERROR_SUCCESS : ce::FailureErrorOf(hr);
}
