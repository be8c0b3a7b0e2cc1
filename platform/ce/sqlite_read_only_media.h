// How SQLite opens a database on read-only media: so that it reads what is
// stored without a write of any kind, and never takes a change that a writer
// left cut short for one that was made.
#pragma once

#include <filesystem>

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

}  // namespace ce::sqlite
