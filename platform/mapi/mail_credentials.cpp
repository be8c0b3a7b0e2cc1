#include "platform/mapi/mail_credentials.h"

#include <memory>
#include <system_error>

#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/sqlite_connection.h"
#include "platform/mapi/messages_db.h"

namespace mapi {
namespace {

// Secure deletion: a replaced or forgotten secret leaves no bytes in the
// file's free pages.
constexpr char kSchema[] =
    "PRAGMA secure_delete=ON;"
    "CREATE TABLE IF NOT EXISTS secrets(store_entry BLOB NOT NULL PRIMARY KEY, secret TEXT NOT NULL)";

// A connection of its own per call: secrets are written and read seldom, and
// no connection keeps them in a cache longer than the call. The file is made
// 0600 and put back to 0600 when something opened it to others. Null when
// it cannot be used, with why as the thread's last error.
std::unique_ptr<ce::sqlite::Connection> OpenCredentials() {
  const std::filesystem::path file = CredentialsFile();
  auto db = std::make_unique<ce::sqlite::Connection>(file);
  if (!db->ok()) {
    SetLastError(db->openError());
    return nullptr;
  }
  // A file on read-only media keeps the mode it has; its schema, made only
  // where missing, is checked without a write.
  std::error_code error;
  if (!db->onReadOnlyMedia()) {
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
  }
  if (error) {
    SetLastError(ce::ErrorFromErrno(error.value()));
    return nullptr;
  }
  if (db->Execute(kSchema) != SQLITE_OK) {
    SetLastError(db->LastError(ERROR_GEN_FAILURE));
    return nullptr;
  }
  return db;
}

}  // namespace

std::filesystem::path CredentialsFile() { return MessagesFile().parent_path() / "credentials.db"; }

bool StoreSecret(std::span<const uint8_t> storeEntry, std::u16string_view secret) {
  const auto db = OpenCredentials();
  if (!db) return false;
  auto write = db->Prepare("INSERT OR REPLACE INTO secrets(store_entry, secret) VALUES (?1, ?2)");
  write.Bind(1, storeEntry);
  write.Bind(2, secret);
  return write.Step() == SQLITE_DONE;
}

bool SecretIs(std::span<const uint8_t> storeEntry, std::u16string_view text) {
  const auto db = OpenCredentials();
  if (!db) return false;
  auto read = db->Prepare("SELECT secret FROM secrets WHERE store_entry = ?1");
  read.Bind(1, storeEntry);
  return read.Step() == SQLITE_ROW && read.ColumnText16(0) == text;
}

bool ForgetSecret(std::span<const uint8_t> storeEntry) {
  const auto db = OpenCredentials();
  if (!db) return false;
  auto remove = db->Prepare("DELETE FROM secrets WHERE store_entry = ?1");
  remove.Bind(1, storeEntry);
  if (remove.Step() == SQLITE_DONE) return true;
  SetLastError(db->LastError(ERROR_CANTWRITE));
  return false;
}

}  // namespace mapi
