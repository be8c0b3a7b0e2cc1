// The telephony interface's line devices. The lines are kept on the device
// root under HKEY_LOCAL_MACHINE "Software\Velora\Device\Telephony\Lines",
// one sub-key a line (in the order of the sub-keys' names) with its "Name"
// and the "Address" of its address 0, the line's phone number. A failing
// HRESULT stored as "InitializeError" under "Software\Velora\Device\Telephony"
// makes initialisation fail with it. Variable parts of the capability records
// follow their fixed part; a record too small for them is filled in its fixed
// part only, with the size it needs.
#pragma once

#include <string_view>

#include "platform/ce/errors.h"
#include "platform/ce/types.h"

inline constexpr char16_t kTelephonyKey[] = u"Software\\Velora\\Device\\Telephony";
inline constexpr char16_t kTelephonyLinesKey[] = u"Software\\Velora\\Device\\Telephony\\Lines";
inline constexpr char16_t kCellularLineName[] = u"Cellular Line";

using HLINEAPP = DWORD;

constexpr LONG LINEERR_BADDEVICEID = static_cast<LONG>(0x80000002);
constexpr LONG LINEERR_INCOMPATIBLEAPIVERSION = static_cast<LONG>(0x8000000C);
constexpr LONG LINEERR_INVALAPPHANDLE = static_cast<LONG>(0x80000015);
constexpr LONG LINEERR_INVALPOINTER = static_cast<LONG>(0x80000035);
constexpr LONG LINEERR_STRUCTURETOOSMALL = static_cast<LONG>(0x8000004D);
constexpr LONG LINEERR_INVALADDRESSID = static_cast<LONG>(0x80000019);

constexpr DWORD TAPI_CURRENT_VERSION = 0x00020000;
constexpr DWORD LINEINITIALIZEEXOPTION_USEEVENT = 2;

struct LINEINITIALIZEEXPARAMS {
  DWORD dwTotalSize;
  DWORD dwNeededSize;
  DWORD dwUsedSize;
  DWORD dwOptions;
  DWORD hEvent;  // the event programs wait on; a number here
  DWORD dwCompletionKey;
};
static_assert(sizeof(LINEINITIALIZEEXPARAMS) == 24);

struct LINEDEVCAPS {
  DWORD dwTotalSize;
  DWORD dwNeededSize;
  DWORD dwUsedSize;
  DWORD dwPermanentLineID;
  DWORD dwNumAddresses;
  DWORD dwLineNameSize;    // bytes, terminator included
  DWORD dwLineNameOffset;  // from the record's start
};

struct LINEADDRESSCAPS {
  DWORD dwTotalSize;
  DWORD dwNeededSize;
  DWORD dwUsedSize;
  DWORD dwLineDeviceID;
  DWORD dwAddressSize;    // bytes, terminator included
  DWORD dwAddressOffset;  // from the record's start
};

// 0 or a LINEERR_ code, as every call here; the device count and the
// highest version supported are filled in.
LONG lineInitializeEx(HLINEAPP* app, const char16_t* appName, DWORD* deviceCount, DWORD* apiVersion,
                      LINEINITIALIZEEXPARAMS* params);
LONG lineNegotiateAPIVersion(HLINEAPP app, DWORD device, DWORD lowVersion, DWORD highVersion, DWORD* apiVersion);
LONG lineGetDevCaps(HLINEAPP app, DWORD device, DWORD apiVersion, LINEDEVCAPS* caps);
LONG lineGetAddressCaps(HLINEAPP app, DWORD device, DWORD address, DWORD apiVersion, LINEADDRESSCAPS* caps);
LONG lineShutdown(HLINEAPP app);

// The device side: the cellular line's phone number (the line is created
// when missing).
HRESULT SetCellularLineAddress(std::u16string_view address);
