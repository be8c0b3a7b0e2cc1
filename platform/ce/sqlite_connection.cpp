#include "platform/ce/sqlite_connection.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "platform/ce/errors.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/files/read_only_media.h"
#include "platform/ce/sqlite_errors.h"
#include "platform/ce/sqlite_read_only_media.h"
#include "platform/ce/sqlite_setup.h"
#include "platform/ce/text.h"

namespace ce::sqlite {

namespace {
constexpr int kBusyTimeoutMs = 10000;
// Texts differ by what they inline (a page's limit), so the kept statements
// are let go all at once past this many rather than growing without end.
constexpr size_t kMaxCachedStatements = 64;

// A URI names the file with every byte but the unreserved ones escaped, so
// that no character of the device root is taken for a part of the URI; an
// absolute path follows an empty authority, so that one starting "//" is
// not taken for a host.
std::string FileUri(const std::filesystem::path& file, std::string_view parameters) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = file.native().starts_with('/') ? "file://" : "file:";
  for (const char c : file.native()) {
    const auto byte = static_cast<unsigned char>(c);
    const bool letter = (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z';
    if (letter || (byte >= '0' && byte <= '9') || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  uri += '?';
  uri += parameters;
  return uri;
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) {
  if (db == nullptr) return;
  // Preparing reads the schema when it is not yet known or has changed.
  const auto prepare = [&] {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  };
  if (AgainOnceIndexSettles(db, prepare(), prepare) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

void Statement::Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::Bind(int index, std::u16string_view text) {
  sqlite3_bind_text16(
      stmt_, index, text.empty() ? u"" : text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
}

void Statement::BindTerminated(int index, const std::u16string& text) {
  if (text.find(u'\0') != std::u16string::npos) {
    Bind(index, std::u16string_view(text));
    return;
  }
  sqlite3_bind_text16(stmt_, index, text.c_str(), -1, SQLITE_TRANSIENT);
}

void Statement::Bind(int index, std::string_view utf8) {
  sqlite3_bind_text(stmt_, index, utf8.empty() ? "" : utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::Bind(int index, std::span<const uint8_t> blob) {
  // An empty blob must stay a blob, not NULL.
  if (blob.empty()) {
    sqlite3_bind_zeroblob(stmt_, index, 0);
  } else {
    sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
  }
}

int Statement::Step() {
  if (stmt_ == nullptr) return SQLITE_MISUSE;
  const int rc = sqlite3_step(stmt_);
  // Met as the read begins, before any row: the statement starts over.
  if (!MetIndexMidChange(sqlite3_db_handle(stmt_), rc)) return rc;
  return AgainOnceIndexSettles(sqlite3_db_handle(stmt_), rc, [this] {
    sqlite3_reset(stmt_);
    return sqlite3_step(stmt_);
  });
}

void Statement::Reset() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int64_t Statement::ColumnInt(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::ColumnIsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

// In a UTF-16 database the text may lie at an odd address inside a page, so
// it is copied as bytes rather than read as units.
std::u16string Statement::ColumnText16(int column) const {
  // The databases keep UTF-8: decoding it straight into the answer spares
  // SQLite's own converted copy, one allocation and pass a value. Text that
  // does not decode strictly is left to SQLite, whose answer it stays.
  if (const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column))) {
    std::u16string decoded(static_cast<size_t>(sqlite3_column_bytes(stmt_, column)), u'\0');
    const int64_t units = DecodeUtf8Into(std::string_view(utf8, decoded.size()), decoded.data());
    if (units >= 0) {
      decoded.resize(static_cast<size_t>(units));
      return decoded;
    }
  }
  const void* text = sqlite3_column_text16(stmt_, column);
  const int bytes = sqlite3_column_bytes16(stmt_, column);
  std::u16string copy(text == nullptr ? 0 : static_cast<size_t>(bytes) / 2, u'\0');
  if (!copy.empty()) std::memcpy(copy.data(), text, copy.size() * sizeof(char16_t));
  return copy;
}

std::string Statement::ColumnUtf8(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  const int bytes = sqlite3_column_bytes(stmt_, column);
  return text == nullptr ? std::string() : std::string(text, static_cast<size_t>(bytes));
}

std::span<const uint8_t> Statement::ColumnBlob(int column) const {
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  const int bytes = sqlite3_column_bytes(stmt_, column);
  return data == nullptr ? std::span<const uint8_t>() : std::span<const uint8_t>(data, static_cast<size_t>(bytes));
}

Connection::Connection(const std::filesystem::path& file, Access access) {
  SetUpProcess();
  int rc;
  readOnlyMedia_ = OnReadOnlyMedia(file);
  if (readOnlyMedia_) {
    openFile_ = OpenFile(file);
    rc = OpenOnReadOnlyMedia(file);
  } else if (access == Access::kReadOnly) {
    openFile_ = OpenFile(file);
    rc = sqlite3_open_v2(FileUri(file, "mode=ro&readonly_shm=1").c_str(),
                         &db_,
                         SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                         nullptr);
  } else {
    // SQLite would make a new database 0644; made here first, it is private
    // (0600) as every file of the device root is, and SQLite gives its side
    // files (-wal, -shm) the database's own mode. An empty file is an empty
    // database.
    MakePrivateFile(file);
    openFile_ = OpenFile(file);
    rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  }
  if (rc != SQLITE_OK) {
    // A database that is not there cannot be made on read-only media.
    std::error_code error;
    openError_ = db_ == nullptr                                            ? static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY)
                 : readOnlyMedia_ && !std::filesystem::exists(file, error) ? static_cast<DWORD>(ERROR_WRITE_PROTECT)
                                                                           : ErrorFromResult(db_, rc, file);
    Close();
    return;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

int Connection::OpenOnReadOnlyMedia(const std::filesystem::path& file) {
  // Held while the way to read is picked and SQLite first reads, so that no
  // writer elsewhere removes the log or changes the file in between; an
  // immutable reader keeps it, as SQLite then takes no lock of its own.
  SharedReadLock lock(file, std::chrono::milliseconds(kBusyTimeoutMs));
  const ReadOnlyMediaOpening opening = PickReadOnlyMediaOpening(file, lock.descriptor());
  int rc = sqlite3_open_v2(FileUri(file, opening.parameters).c_str(),
                           &db_,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // The first read looks at the journal and opens the log; a WAL-mode
  // reader keeps SQLite's own SHARED lock from then on.
  const auto firstRead = [this] {
    return sqlite3_exec(db_, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr);
  };
  rc = AgainOnceIndexSettles(db_, firstRead(), firstRead);
  if (rc == SQLITE_OK && opening.immutable) sharedLock_ = std::move(lock);
  return rc;
}

Connection::~Connection() { Close(); }

void Connection::Close() {
  cached_.clear();
  sqlite3_close(db_);
  db_ = nullptr;
  // The descriptors beside SQLite's are let go once SQLite's are closed.
  sharedLock_ = SharedReadLock();
  openFile_ = OpenFile();
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    Close();
    db_ = std::exchange(other.db_, nullptr);
    openError_ = other.openError_;
    readOnlyMedia_ = other.readOnlyMedia_;
    cached_ = std::move(other.cached_);
    sharedLock_ = std::move(other.sharedLock_);
    openFile_ = std::move(other.openFile_);
  }
  return *this;
}

DWORD Connection::LastError(DWORD unknown) const {
  if (db_ == nullptr) return openError_ == ERROR_SUCCESS ? unknown : openError_;
  const DWORD error = ErrorFromResult(db_, sqlite3_extended_errcode(db_));
  return error == ERROR_SUCCESS || error == ERROR_GEN_FAILURE ? unknown : error;
}

Statement& Connection::Cached(const std::string& sql) {
  // A text SQLite refused is tried again next time, as an uncached one is.
  if (const auto at = cached_.find(sql); at != cached_.end() && at->second.valid()) return at->second;
  if (cached_.size() >= kMaxCachedStatements) cached_.clear();
  Statement& statement = cached_[sql];
  statement = Prepare(sql);
  return statement;
}

int Connection::Execute(const char* sql) {
  return db_ == nullptr ? SQLITE_MISUSE : sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
}

ReadTransaction::ReadTransaction(Connection& connection) : connection_(connection) {
  began_ =
      connection_.ok() && sqlite3_get_autocommit(connection_.get()) != 0 && connection_.Execute("BEGIN") == SQLITE_OK;
}

ReadTransaction::~ReadTransaction() {
  // Ending a transaction that read only cannot fail for a lock another holds.
  if (began_) connection_.Execute("COMMIT");
}

WriteTransaction::WriteTransaction(Connection& connection) : connection_(connection) {
  const int rc = connection_.Execute("BEGIN IMMEDIATE");
  began_ = rc == SQLITE_OK;
  busy_ = rc == SQLITE_BUSY;
}

WriteTransaction::~WriteTransaction() {
  if (began_ && !done_) connection_.Execute("ROLLBACK");
}

bool WriteTransaction::Commit() {
  if (!began_ || done_) return false;
  done_ = connection_.Execute("COMMIT") == SQLITE_OK;
  return done_;
}

}  // namespace ce::sqlite
