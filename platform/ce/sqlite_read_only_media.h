// How SQLite opens a database on read-only media: so that it reads what is
// stored without a write of any kind, and never takes a change that a writer
// left cut short for one that was made.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <functional>

namespace ce::sqlite {

struct ReadOnlyMediaOpening {
  // The parameters of the database's URI.
  const char* parameters;
  // Read as immutable: SQLite takes no lock of its own, so the file must be
  // kept from change for as long as the connection reads it.
  bool immutable;
};

// The opening for `file`, whose header is read through `descriptor` (a
// descriptor of the file open for reading; -1 where there is none).
ReadOnlyMediaOpening PickReadOnlyMediaOpening(const std::filesystem::path& file, int descriptor);

// Whether `db`'s call that answered `rc` met the index of the write-ahead
// log half written: a reader that may not write the index found its header's
// two copies apart, and no writer holding it by the time it looked. A writer
// elsewhere wrote the header between the two looks; it settles at once.
bool MetIndexMidChange(sqlite3* db, int rc);

// `rc`, or, when it met the index mid-change, the answer of `again` (the
// same call made again) once it no longer does, tried after growing pauses
// for at most two seconds. An index that stays so (its writer ended in the
// middle, and only a writer can rebuild it) still fails.
int AgainOnceIndexSettles(sqlite3* db, int rc, const std::function<int()>& again);

}  // namespace ce::sqlite
