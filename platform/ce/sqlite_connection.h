// A thin RAII layer over SQLite for the stand-ins that keep their state on the
// device root. Statements are prepared once and reused; every value is bound.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/ce/sqlite_open_files.h"
#include "platform/ce/sqlite_shared_read_lock.h"
#include "platform/ce/types.h"

namespace ce::sqlite {

class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return stmt_ != nullptr; }

  // Binding positions count from 1, as in SQLite.
  void Bind(int index, int64_t value);
  void Bind(int index, std::u16string_view text);
  // Bound with its terminator, which SQLite then keeps: a collation that takes
  // aligned units compares a terminated text in place, where it would copy an
  // unterminated one for every row it meets. A text holding a NUL is bound by
  // its length, so that it stays whole. Named apart from Bind, so that only a
  // caller that wants this gets it, not every caller holding a std::u16string.
  void BindTerminated(int index, const std::u16string& text);
  void Bind(int index, std::string_view utf8);
  void Bind(int index, std::span<const uint8_t> blob);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Resets for the next use and clears the bindings.
  void Reset();

  int64_t ColumnInt(int column) const;
  bool ColumnIsNull(int column) const;
  std::u16string ColumnText16(int column) const;
  // Text as the database holds it, byte for byte: bound back with the UTF-8
  // Bind it compares equal to itself, which a round trip through UTF-16 does
  // not promise.
  std::string ColumnUtf8(int column) const;
  std::span<const uint8_t> ColumnBlob(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement when the scope that used it ends, on every path.
class StatementUse {
 public:
  explicit StatementUse(Statement& statement) : statement_(statement) {}
  ~StatementUse() { statement_.Reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  Statement& statement_;
};

class Connection {
 public:
  enum class Access {
    kReadWrite,
    // Reads a database in WAL mode without writing a byte, its -shm index
    // included (SQLite reads the log into memory instead): what is stored
    // can still be read on a full disk. Every write fails (SQLITE_READONLY).
    // The database and its -wal and -shm files must already exist.
    kReadOnly,
  };

  // Not open; a connection is moved in once made.
  Connection() = default;
  // Opens (creating a missing one 0600, read and write) with a busy timeout,
  // so that writers of other processes are waited for rather than failed.
  // On read-only media the database is opened for reading as it is stored,
  // whichever access is asked, and read once: every write fails
  // (SQLITE_READONLY), a database that is not there is not made, and one
  // whose writer was cut short mid-change, leaving a hot journal, is not
  // opened (ERROR_RECOVERY_FAILURE). A writer that works on the same files
  // through a writable path meanwhile changes nothing under the connection.
  explicit Connection(const std::filesystem::path& file, Access access = Access::kReadWrite);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // A connection made anew takes the place of one that could not do its
  // job; the one replaced is closed, its kept statements first.
  Connection& operator=(Connection&& other) noexcept;

  bool ok() const { return db_ != nullptr; }
  // Whether the database lies on read-only media (files/read_only_media.h),
  // where a store takes it as it is: no log turned on, no schema added.
  bool onReadOnlyMedia() const { return readOnlyMedia_; }
  sqlite3* get() const { return db_; }
  // Why the connection could not be opened (sqlite_errors.h): the disk,
  // the descriptors, the folder; ERROR_SUCCESS when it is open.
  DWORD openError() const { return openError_; }
  // What the last call on the connection that failed answered, as the
  // platform's error; `unknown` when nothing failed that says why.
  DWORD LastError(DWORD unknown) const;

  // Runs statements without results; answers the SQLite result code.
  int Execute(const char* sql);
  Statement Prepare(std::string_view sql) { return Statement(db_, sql); }
  // The statement of `sql` prepared on first use and kept with the
  // connection, for reads whose text is made per call but repeats (a
  // query's count and rows each time its list is shown); used through a
  // StatementUse like any other. Invalid when SQLite refuses the text.
  Statement& Cached(const std::string& sql);

 private:
  // Opens `file` on read-only media and reads it once; answers the SQLite
  // result of the first call that failed.
  int OpenOnReadOnlyMedia(const std::filesystem::path& file);
  void Close();

  sqlite3* db_ = nullptr;
  DWORD openError_ = 0;
  bool readOnlyMedia_ = false;
  // Finalized before the connection closes.
  std::unordered_map<std::string, Statement> cached_;
  // The database file counted open from before SQLite opens it until after
  // it has closed it.
  OpenFile openFile_;
  // Held for the connection's life where it reads a database as immutable.
  SharedReadLock sharedLock_;
};

// Reads made together: they see one state of the database and take its locks
// once, where each on its own would begin and end a transaction of its own.
// Within a transaction the connection already has open, it begins nothing.
class ReadTransaction {
 public:
  explicit ReadTransaction(Connection& connection);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  Connection& connection_;
  bool began_ = false;
};

// A write transaction taken at once (BEGIN IMMEDIATE), so that a reader never
// has to be upgraded; rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(Connection& connection);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  bool began() const { return began_; }
  // Not begun because another connection held the write lock for the whole
  // busy timeout.
  bool busy() const { return busy_; }
  bool Commit();

 private:
  Connection& connection_;
  bool began_ = false;
  bool busy_ = false;
  bool done_ = false;
};

}  // namespace ce::sqlite
