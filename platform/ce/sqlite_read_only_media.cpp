#include "platform/ce/sqlite_read_only_media.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>

namespace ce::sqlite {
namespace {

// The header byte that says how a database is read: 2 through a write-ahead
// log (WAL mode), 1 straight from the file (rollback mode).
constexpr off_t kReadVersionOffset = 19;
constexpr uint8_t kWalMode = 2;

// A header is two copies of 48 bytes written one after the other: any writer
// that is not stopped finishes them far sooner than this.
constexpr std::chrono::milliseconds kIndexSettleWait{2000};
constexpr std::chrono::milliseconds kLongestPause{50};

bool InWalMode(int descriptor) {
  uint8_t version = 0;
  return descriptor >= 0 && pread(descriptor, &version, 1, kReadVersionOffset) == 1 && version == kWalMode;
}

std::filesystem::path SideFile(const std::filesystem::path& file, const char* suffix) {
  std::filesystem::path side = file;
  side += suffix;
  return side;
}

// A log that holds commits; an empty one (or none) leaves them all in the
// database file.
bool HasLog(const std::filesystem::path& file) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(SideFile(file, "-wal"), error);
  return error ? error != std::errc::no_such_file_or_directory : size > 0;
}

// A rollback journal that may be hot: SQLite takes one whose first byte is
// not zero for the record of a change cut short, unless its writer still
// holds the database's RESERVED lock. A journal its commit emptied (PERSIST,
// TRUNCATE) starts with zero or has no byte at all. The journal is no
// database file: no lock of SQLite's is dropped when it is closed.
bool HasJournal(const std::filesystem::path& file) {
  const int descriptor = open(SideFile(file, "-journal").c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return errno != ENOENT;
  uint8_t first = 0;
  const bool started = pread(descriptor, &first, 1, 0) != 0 && first != 0;
  close(descriptor);
  return started;
}

}  // namespace

ReadOnlyMediaOpening PickReadOnlyMediaOpening(const std::filesystem::path& file, int descriptor) {
  // A WAL-mode database with no commit in a log has all that is stored in
  // its file, where SQLite, finding no log, would make one and fail on
  // read-only media: it is read as immutable, needing no log, no index and
  // no lock.
  if (InWalMode(descriptor) && !HasLog(file) && !HasJournal(file)) return {"immutable=1", true};
  // Any other is read as SQLite reads a database it may not write, with its
  // locks (a writer elsewhere waits for a read to end) and its look at the
  // journal: one that is hot fails the first read (SQLITE_READONLY_ROLLBACK),
  // as it cannot be rolled back here. Commits still in a log are read
  // through the log's index, which must then be there as well.
  return {"mode=ro&readonly_shm=1", false};
}

bool MetIndexMidChange(sqlite3* db, int rc) {
  return (rc & 0xFF) == SQLITE_READONLY && db != nullptr && sqlite3_extended_errcode(db) == SQLITE_READONLY_RECOVERY;
}

int AgainOnceIndexSettles(sqlite3* db, int rc, const std::function<int()>& again) {
  const auto deadline = std::chrono::steady_clock::now() + kIndexSettleWait;
  std::chrono::milliseconds pause{1};
  while (MetIndexMidChange(db, rc) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestPause);
    rc = again();
  }
  return rc;
}

}  // namespace ce::sqlite
