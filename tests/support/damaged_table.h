// A SQLite database one of whose tables or indexes can no longer be read,
// as a bad block leaves it: its first page overwritten, its schema intact,
// so that the database opens and each read through it answers
// SQLITE_CORRUPT. No other connection may have the database open: the
// write-ahead log, folded in when the last one closes, would hold the page
// again.
#pragma once

#include <filesystem>
#include <string>

namespace velora::testing {

// `table` names a table or an index. False when its page could not be found
// or written.
bool DamageTable(const std::filesystem::path& database, const std::string& table);

}  // namespace velora::testing
