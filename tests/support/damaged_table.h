// A SQLite database one of whose tables can no longer be read, as a bad
// block leaves it: the table's first page overwritten, its schema intact,
// so that the database opens and each read of the table answers
// SQLITE_CORRUPT. No other connection may have the database open: the
// write-ahead log, folded in when the last one closes, would hold the page
// again.
#pragma once

#include <filesystem>
#include <string>

namespace velora::testing {

// False when the table's page could not be found or written.
bool DamageTable(const std::filesystem::path& database, const std::string& table);

}  // namespace velora::testing
