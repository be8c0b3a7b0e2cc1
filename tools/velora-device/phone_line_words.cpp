/*
 * Implements the phone command's dial-up words through RAS, along with the line's address.
 * ActiveConnections lists connections together with their status, and both disconnect and
 * connections use it. connect adds a connection by name and device type, and number sets the
 * cellular line's address.
 */
#include "tools/velora-device/phone_line_words.h"

#include <optional>
#include <string>

#include "platform/ce/text.h"
#include "platform/net/ras.h"
#include "platform/ril/tapi.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {
namespace {

// The most connections a single listing has room for.
constexpr DWORD kMostConnections = 64;

// The active connections with their device types; none when they cannot be
// listed.
std::optional<std::vector<std::pair<RASCONN, RASCONNSTATUS>>> ActiveConnections() {
  std::vector<RASCONN> connections(kMostConnections);
  // Only the first entry's size is set; this is how the array's element size is given to
  // RasEnumConnections.
  connections[0].dwSize = sizeof(RASCONN);
  DWORD bytes = static_cast<DWORD>(connections.size() * sizeof(RASCONN));
  DWORD count = 0;
  if (RasEnumConnections(connections.data(), &bytes, &count) != ERROR_SUCCESS) return std::nullopt;
  std::vector<std::pair<RASCONN, RASCONNSTATUS>> active;
  for (DWORD index = 0; index < count; ++index) {
    RASCONNSTATUS status{};
    status.dwSize = sizeof status;
    // A connection whose status cannot be read is left out rather than failing the whole list.
    if (RasGetConnectStatus(connections[index].hrasconn, &status) != ERROR_SUCCESS) continue;
    active.emplace_back(connections[index], status);
  }
  return active;
}

}  // namespace

int ConnectWord(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.size() != 2) return UsageError(err, "phone connect");
  const auto name = ce::TryUtf8ToUtf16(args[0]);
  const auto type = ce::TryUtf8ToUtf16(args[1]);
  // Lengths are checked against the RAS limits in UTF-16 characters. An empty name is rejected,
  // but an empty device type is not.
  if (!name || !type || name->empty() || name->size() > RAS_MaxEntryName || type->size() > RAS_MaxDeviceType) {
    return UsageError(err, "phone connect");
  }
  const DWORD rc = RasAddConnection(name->c_str(), type->c_str());
  return rc == ERROR_SUCCESS ? kExitOk : Fail(err, "cannot connect " + args[0] + StoreErrorReason(rc));
}

int DisconnectWord(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  if (args.size() != 1) return UsageError(err, "phone disconnect");
  const auto active = ActiveConnections();
  if (!active) return Fail(err, "cannot list the connections");
  for (const auto& [connection, status] : *active) {
    // Each name is converted to UTF-8 and compared with the argument; only the first match is hung
    // up.
    if (ce::Utf16ToUtf8(connection.szEntryName) != args[0]) continue;
    const DWORD rc = RasHangUp(connection.hrasconn);
    return rc == ERROR_SUCCESS ? kExitOk : Fail(err, "cannot hang up " + args[0] + StoreErrorReason(rc));
  }
  // This is also reached when there are no active connections.
  return Fail(err, "no connection " + args[0]);
}

int ConnectionsWord(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (!args.empty()) return UsageError(err, "phone connections");
  const auto active = ActiveConnections();
  if (!active) return Fail(err, "cannot list the connections");
  for (const auto& [connection, status] : *active) {
    // Each line has the entry name, a tab, then the device type read from the connection's status.
    out << ce::Utf16ToUtf8(connection.szEntryName) << "\t" << ce::Utf16ToUtf8(status.szDeviceType) << "\n";
  }
  return kExitOk;
}

int NumberWord(const std::vector<std::string>& args, std::ostream&, std::ostream& err) {
  const auto number = args.size() == 1 ? ce::TryUtf8ToUtf16(args[0]) : std::nullopt;
  if (!number) return UsageError(err, "phone number");
  const HRESULT hr = SetCellularLineAddress(*number);
  return SUCCEEDED(hr) ? kExitOk : Fail(err, "cannot set the phone number" + StoreResultReason(hr));
}

}  // namespace velora::device
