// Dial-up connections of the remote-access service. They are kept on the
// device root under HKEY_LOCAL_MACHINE "Software\Velora\Device\Connections",
// one sub-key a connection (named by the connection) with its "DeviceType"
// (such as "modem" or "vpn") and the "Handle" it was given; "NextHandle" on
// the key itself counts handles out. A hang-up removes the connection and is
// a line "connection hangup NAME" of the launch journal.
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

inline constexpr char16_t kConnectionsKey[] = u"Software\\Velora\\Device\\Connections";

using HRASCONN = DWORD;

constexpr DWORD RAS_MaxEntryName = 20;
constexpr DWORD RAS_MaxDeviceType = 16;
constexpr DWORD RAS_MaxDeviceName = 128;
constexpr LONG ERROR_BUFFER_TOO_SMALL = 603;
constexpr LONG ERROR_INVALID_SIZE = 632;

struct RASCONN {
  DWORD dwSize;  // sizeof(RASCONN)
  HRASCONN hrasconn;
  char16_t szEntryName[RAS_MaxEntryName + 1];
};
static_assert(sizeof(RASCONN) == 52);

constexpr DWORD RASCS_Connected = 0x2000;

struct RASCONNSTATUS {
  DWORD dwSize;  // sizeof(RASCONNSTATUS)
  DWORD rasconnstate;
  DWORD dwError;
  char16_t szDeviceType[RAS_MaxDeviceType + 1];
  char16_t szDeviceName[RAS_MaxDeviceName + 1];
};
static_assert(sizeof(RASCONNSTATUS) == 304);

// The active connections into the caller's records (the first one's size
// field set); ERROR_BUFFER_TOO_SMALL with the bytes needed when they do not
// fit. 0 (ERROR_SUCCESS) or an error code, as every call here.
DWORD RasEnumConnections(RASCONN* connections, DWORD* bytes, DWORD* count);
// Connected, with the connection's device type and its name as device name.
DWORD RasGetConnectStatus(HRASCONN connection, RASCONNSTATUS* status);
// The error the registry or the journal met when the connection could not be
// removed or its line not written (the connection is gone then).
DWORD RasHangUp(HRASCONN connection);

// The device side: a connection comes up (replacing one of the same name);
// the error the registry met when it could not be stored.
DWORD RasAddConnection(const char16_t* name, const char16_t* deviceType);
