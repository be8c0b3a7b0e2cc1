// The phone's CE property databases: volumes mounted by name, sessions on a
// volume, databases opened by name within a session, and their records read
// property by property and deleted one at a time. The volume "\pim.vol" is
// the contact store's pim.db, whose database "clog.db" is the phone's call
// log, record for record in the call log's own order (property 2 the start,
// 3 the end of the call, both FILETIMEs). Every other volume is a file under
// the device root's cedb/. Failures answer as the platform's calls do, the
// reason in GetLastError().
#pragma once

#include <span>
#include <vector>

#include "platform/ce/types.h"
#include "platform/pim/pim_types.h"

// A mounted volume; all zero for none.
struct CEGUID {
  DWORD Data1 = 0;
  DWORD Data2 = 0;
  DWORD Data3 = 0;
  DWORD Data4 = 0;
};

// A record's identifier within its database; 0 is none.
using CEOID = DWORD;

// CeMountDBVolEx: how the volume is found.
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;

// CeOpenDatabaseInSession: each read moves on to the next record.
constexpr DWORD CEDB_AUTOINCREMENT = 0x1;

// CeSeekDatabaseEx: from the first record, `value` records on.
constexpr DWORD CEDB_SEEK_BEGINNING = 0x2;

// The call log's properties in "clog.db".
constexpr pim::CEPROPID kCallLogStartProperty = (2u << 16) | pim::CEVT_FILETIME;
constexpr pim::CEPROPID kCallLogEndProperty = (3u << 16) | pim::CEVT_FILETIME;

// FALSE, with ERROR_FILE_NOT_FOUND for an OPEN_EXISTING volume that is not
// there, or ERROR_INVALID_PARAMETER for a name that would leave the device root.
BOOL CeMountDBVolEx(CEGUID* volume, LPCWSTR name, DWORD creation);
// INVALID_HANDLE_VALUE for a volume not mounted.
HANDLE CeCreateSession(const CEGUID* volume);
// INVALID_HANDLE_VALUE, with ERROR_FILE_NOT_FOUND for a name the volume does
// not hold (a volume of cedb/ holds none until something creates one). The database is read as it stood when it was
// opened; records deleted since read as gone.
HANDLE CeOpenDatabaseInSession(HANDLE session, const CEGUID* volume, LPCWSTR name, DWORD flags);
// The record sought, 0 when there is none; *index answers its position.
CEOID CeSeekDatabaseEx(HANDLE database, DWORD seekType, DWORD value, DWORD* index);
// Reads the properties `ids` of the current record into `values` (each
// flagged CEDB_PROPNOTFOUND that the record lacks) and answers its
// identifier; 0, with ERROR_NO_MORE_ITEMS, past the last record.
CEOID CeReadRecordPropsEx(HANDLE database, std::span<const pim::CEPROPID> ids, std::vector<pim::CEPROPVAL>* values);
// FALSE, with ERROR_FILE_NOT_FOUND, when the record is gone.
BOOL CeDeleteRecord(HANDLE database, CEOID record);
