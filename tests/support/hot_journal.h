// The journal of a change cut short, as a writer killed mid-transaction
// leaves it beside a database: "hot", its record of the pages as they were
// still needed to take the change back.
#pragma once

#include <filesystem>
#include <string>

namespace velora::testing {

// A forked writer opens `database` with SQLite alone, turns it to rollback
// mode (journal_mode=DELETE), runs `change` in a transaction, writes the
// changed pages into the file (as a cache too small for them would) and is
// killed before it commits. True when it got that far and left a journal
// with content.
bool LeaveHotJournal(const std::filesystem::path& database, const std::string& change);

}  // namespace velora::testing
