// The order of every text of a property-database volume: UTF-16 code unit
// by code unit, so that a character above U+FFFF (a surrogate pair, from
// 0xD800) sorts before U+E000..U+FFFF, as the phone's databases sort it.
// SQLite's BINARY order of UTF-8 text puts them the other way round.
#pragma once

#include <sqlite3.h>

namespace cedb {

// The collation's name in SQL text.
inline constexpr char kCodeUnitCollation[] = "CODEUNIT";

// Registers kCodeUnitCollation on a connection of a UTF-16LE database.
bool RegisterCodeUnitCollation(sqlite3* db);

}  // namespace cedb
