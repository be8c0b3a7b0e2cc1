// The phone's CE property databases: volumes mounted by name, sessions on a
// volume, databases opened by name within a session, and their records read
// property by property and deleted one at a time. The volume "\pim.vol" is
// the contact store's pim.db, whose database "clog.db" is the phone's call
// log, record for record in the call log's own order (property 2 the start,
// 3 the end of the call, both FILETIMEs). Every other volume is a file under
// the device root's cedb/ (SQLite, write-ahead log, so that processes share
// it), whose databases are made with their properties and sort orders,
// opened in one of those orders, sought, read, written and deleted; their
// names are data in the volume's catalog. Failures answer as the platform's
// calls do, the reason in GetLastError().
#pragma once

#include <array>
#include <span>
#include <string>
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

// CeSeekDatabaseEx: from the first record, `value` records on; from the
// current record, `value` records on; the first record whose sort key
// equals the values; the record after the current one when its key equals
// them. Keys compare exactly, text code unit by code unit.
constexpr DWORD CEDB_SEEK_BEGINNING = 0x2;
constexpr DWORD CEDB_SEEK_CURRENT = 0x8;
constexpr DWORD CEDB_SEEK_VALUEFIRSTEQUAL = 0x20;
constexpr DWORD CEDB_SEEK_VALUENEXTEQUAL = 0x80;

// The property types a volume of cedb/ keeps: a signed 32-bit integer
// (int32_t values) and a UTF-16 text (std::u16string values).
constexpr WORD CEVT_I4 = 3;

// The most properties a database declares, sort orders it has and
// properties one sort order names.
constexpr size_t CEDB_MAXPROPS = 32;
constexpr size_t CEDB_MAXSORTORDER = 16;
constexpr size_t CEDB_MAXSORTPROP = 16;

// SORTORDERSPECEX: the version, the key flag that makes a key unique and the
// per-property flag that sorts it descending. Records sort by each property
// in turn (integers signed, texts by code unit), a record lacking the
// property after those that have it, and records of equal keys in the order
// they were written.
constexpr WORD SORTORDERSPECEX_VERSION = 2;
constexpr WORD CEDB_SORT_UNIQUE = 0x200;
constexpr DWORD CEDB_SORT_DESCENDING = 0x1;

struct SORTORDERSPECEX {
  WORD wVersion = SORTORDERSPECEX_VERSION;
  WORD wNumProps = 0;
  WORD wKeyFlags = 0;
  WORD wReserved = 0;
  std::array<pim::CEPROPID, CEDB_MAXSORTPROP> rgPropID{};
  std::array<DWORD, CEDB_MAXSORTPROP> rgdwFlags{};
  bool operator==(const SORTORDERSPECEX&) const = default;
};

// One declared property of a database (names are not kept).
struct CEPROPSPEC {
  DWORD wVersion = 1;
  pim::CEPROPID propid = 0;
  DWORD dwFlags = 0;
};

// What CeCreateDatabaseWithProps makes: a name and its sort orders.
struct CEDBASEINFOEX {
  std::u16string szDbaseName;
  std::vector<SORTORDERSPECEX> rgSortSpecs;
};

// The call log's properties in "clog.db".
constexpr pim::CEPROPID kCallLogStartProperty = (2u << 16) | pim::CEVT_FILETIME;
constexpr pim::CEPROPID kCallLogEndProperty = (3u << 16) | pim::CEVT_FILETIME;

// FALSE, with ERROR_FILE_NOT_FOUND for an OPEN_EXISTING volume that is not
// there, ERROR_INVALID_PARAMETER for a name that would leave the device root,
// or why the volume's file could not be opened (sqlite_errors.h): ERROR_BADDB
// only for a damaged one, else the full disk, read-only media, descriptors.
BOOL CeMountDBVolEx(CEGUID* volume, LPCWSTR name, DWORD creation);
// FALSE, with ERROR_INVALID_PARAMETER, for a volume not mounted; handles
// opened on it fail from then on.
BOOL CeUnmountDBVol(CEGUID* volume);
// INVALID_HANDLE_VALUE for a volume not mounted.
HANDLE CeCreateSession(const CEGUID* volume);
// A transaction of a session on a volume of cedb/: what its databases write
// between the two calls is kept or dropped as one. FALSE, with ERROR_BUSY
// when another writer holds the volume too long.
BOOL CeBeginTransaction(HANDLE session);
BOOL CeEndTransaction(HANDLE session, BOOL commit);
// Makes a database on a volume of cedb/ and answers its identifier; 0, with
// ERROR_ALREADY_EXISTS for a name the volume holds, or
// ERROR_INVALID_PARAMETER for more than CEDB_MAXPROPS properties, a type
// other than CEVT_I4 and CEVT_LPWSTR, more than CEDB_MAXSORTORDER sort
// orders or a sort order naming an undeclared property.
CEOID CeCreateDatabaseWithProps(const CEGUID* volume, const CEDBASEINFOEX& info,
                                std::span<const CEPROPSPEC> properties);
// INVALID_HANDLE_VALUE, with ERROR_FILE_NOT_FOUND for a name the volume does
// not hold (a volume of cedb/ holds none until something creates one), or
// ERROR_INVALID_PARAMETER for a sort order the database does not declare,
// or the store's error when the call log cannot be opened or read.
// No sort order reads a volume's database in the order it was written. A
// null session shares the calling thread's connection to the volume. The
// call log is read as it stood when it was opened, a volume's database as
// it stood at the first seek (and again after the handle's own writes);
// records deleted since read as gone.
HANDLE CeOpenDatabaseInSession(HANDLE session, const CEGUID* volume, LPCWSTR name, DWORD flags,
                               const SORTORDERSPECEX* sortOrder = nullptr);
// The record sought, 0 when there is none; *index answers its position.
CEOID CeSeekDatabaseEx(HANDLE database, DWORD seekType, DWORD value, DWORD* index);
// The value seeks of a volume's database: `values` are compared with the
// open sort order's first properties.
CEOID CeSeekDatabaseEx(HANDLE database, DWORD seekType, std::span<const pim::CEPROPVAL> values, DWORD* index);
// Reads the properties `ids` of the current record into `values` (each
// flagged CEDB_PROPNOTFOUND that the record lacks) and answers its
// identifier; 0, with ERROR_NO_MORE_ITEMS, past the last record, or with
// the store's error when it cannot read the record.
CEOID CeReadRecordPropsEx(HANDLE database, std::span<const pim::CEPROPID> ids, std::vector<pim::CEPROPVAL>* values);
// Writes a new record (`record` 0) of a volume's database and answers its
// identifier; 0, with ERROR_ALREADY_EXISTS when a unique key would be held
// twice, or ERROR_INVALID_PARAMETER for an undeclared property or a value of
// the wrong type.
CEOID CeWriteRecordProps(HANDLE database, CEOID record, std::span<const pim::CEPROPVAL> values);
// FALSE, with ERROR_FILE_NOT_FOUND, when the record is gone, or with the
// store's error (the full disk, write protection) when it refuses.
BOOL CeDeleteRecord(HANDLE database, CEOID record);
