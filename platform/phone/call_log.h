// The phone library's call log, kept by the phone in pim.db: one entry per
// call, position 0 the newest. A handle reads the log as it was when it was
// opened; each entry comes back as a typed record whose strings it owns.
#pragma once

#include <optional>
#include <string>

#include "platform/ce/types.h"

// Where a seek counts from.
enum CALLLOGSEEK : DWORD {
  CALLLOGSEEK_BEGINNING = 2,
  CALLLOGSEEK_END = 4,
};

// Which way the call went.
enum IOM : DWORD {
  IOM_MISSED = 0,
  IOM_INCOMING = 1,
  IOM_OUTGOING = 2,
};

// What the network told of the caller's identity; kept, never read.
enum CALLERIDTYPE : DWORD {
  CALLERIDTYPE_UNAVAILABLE = 0,
  CALLERIDTYPE_BLOCKED = 1,
  CALLERIDTYPE_AVAILABLE = 2,
};

// The bits of CALLLOGENTRY::flags.
constexpr DWORD CALLLOG_OUTGOING = 0x1;
constexpr DWORD CALLLOG_CONNECTED = 0x2;
constexpr DWORD CALLLOG_ENDED = 0x4;
constexpr DWORD CALLLOG_ROAMING = 0x8;

// One entry. The phone's record is 48 bytes with pointers into its heap;
// here the texts are owned, absent when the phone recorded none.
struct CALLLOGENTRY {
  DWORD cbSize = 0;
  FILETIME ftStartTime = 0;  // UTC
  FILETIME ftEndTime = 0;    // UTC
  IOM iom = IOM_MISSED;
  DWORD flags = 0;
  CALLERIDTYPE cidt = CALLERIDTYPE_UNAVAILABLE;
  std::optional<std::u16string> pszNumber;
  std::optional<std::u16string> pszName;
  std::optional<std::u16string> pszNameType;
  std::optional<std::u16string> pszNote;
};

// The size callers write into cbSize before each read.
constexpr DWORD kCallLogEntrySize = 48;

// When the log cannot be opened, why: pim.db's failure as a store's
// (ce::sqlite::StoreFailure), E_FAIL where nothing says why.
HRESULT PhoneOpenCallLog(HANDLE* log);
// Positions the handle: CALLLOGSEEK_END with offset 0 on the last entry,
// CALLLOGSEEK_BEGINNING on entry `offset`; *position answers where. E_FAIL
// when there is no such entry (an empty log has no end).
HRESULT PhoneSeekCallLog(HANDLE log, CALLLOGSEEK seek, DWORD offset, DWORD* position);
// Reads the entry at the handle's position and moves on to the next one.
// E_INVALIDARG unless cbSize is kCallLogEntrySize; E_FAIL past the end or
// when the entry was deleted since the handle was opened.
HRESULT PhoneGetCallLogEntry(HANDLE log, CALLLOGENTRY* entry);
// E_INVALIDARG for a handle that is not an open call log.
HRESULT PhoneCloseCallLog(HANDLE log);
