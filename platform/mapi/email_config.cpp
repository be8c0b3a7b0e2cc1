/*
 * Applies a parsed provisioning document inside one write transaction on messages.db, and keeps
 * account secrets in credentials.db as a separate step. Secrets to store are gathered while the
 * rows change, written before the commit, and forgotten again if anything after them fails.
 * Secrets of removed accounts are forgotten only after the commit. Reading back goes through
 * ProvisionedStore, which counts only stores that an account row points to.
 */
#include "platform/mapi/email_config.h"

#include <utility>

#include "platform/mapi/mail_credentials.h"
#include "platform/mapi/messages_db.h"
#include "platform/mapi/property_values.h"
#include "platform/mapi/store_rows.h"

namespace mapi {
namespace {

using Entry = std::vector<uint8_t>;

// The entry identifier of the store the statement's first column names, or
// nullopt when it gives no row.
std::optional<Entry> EntryOf(ce::sqlite::Statement& statement) {
  if (statement.Step() != SQLITE_ROW) return std::nullopt;
  const auto bytes = statement.ColumnBlob(0);
  return Entry(bytes.begin(), bytes.end());
}

// The entry identifier of the store a query of one text parameter finds.
std::optional<Entry> StoreFound(ce::sqlite::Connection& db, const char* sql, const std::u16string& text) {
  auto find = db.Prepare(sql);
  find.Bind(1, std::u16string_view(text));
  return EntryOf(find);
}

// The store of the account with that identifier, while the store is there.
std::optional<Entry> AccountStore(ce::sqlite::Connection& db, const std::u16string& identifier) {
  // The join drops an account row whose store is gone, so PutAccount makes a new store for that
  // identifier.
  return StoreFound(db,
                    "SELECT a.store_entry FROM email_accounts a JOIN message_stores s ON s.entry_id = a.store_entry"
                    " WHERE a.identifier = ?1",
                    identifier);
}

// What applying the document leaves to do once messages.db has committed.
struct Secrets {
  // Entry and secret pairs still to write. `forgotten` holds the entries of removed stores, whose
  // secrets go only once the removal has committed.
  std::vector<std::pair<Entry, std::u16string>> stored;
  std::vector<Entry> forgotten;
};

// Binds the three texts to ?1 to ?3 and the entry to ?4; each statement uses only the parameters
// it names, and callers pass {} for the rest.
bool Run(ce::sqlite::Connection& db, const char* sql, std::u16string_view first, std::u16string_view second,
         std::u16string_view third, const Entry& entry) {
  auto statement = db.Prepare(sql);
  statement.Bind(1, first);
  statement.Bind(2, second);
  statement.Bind(3, third);
  statement.Bind(4, std::span<const uint8_t>(entry));
  return statement.Step() == SQLITE_DONE;
}

HRESULT PutAccount(ce::sqlite::Connection& db, const EmailAccountChange& change, Secrets& secrets) {
  const std::u16string name = change.Parm(u"SERVICENAME");
  const std::u16string address = change.Parm(u"REPLYADDR");
  const std::u16string transport = change.Parm(u"SERVICETYPE");
  std::optional<Entry> entry = AccountStore(db, change.identifier);
  const auto holder = StoreFound(db, "SELECT entry_id FROM message_stores WHERE display_name = ?1", name);
  // A name held by this account's own store passes, so reprovisioning with the same SERVICENAME
  // works. The name on any other store, or on any store when the account is new (entry nullopt),
  // is refused.
  if (holder && holder != entry) return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
  if (entry) {
    if (!Run(db,
             "UPDATE message_stores SET display_name = ?1, address = ?2, transport = ?3 WHERE entry_id = ?4",
             name,
             address,
             transport,
             *entry)) {
      return E_FAIL;
    }
  } else {
    // An identifier whose store was removed behind the service's back starts
    // afresh.
    if (!Run(db,
             "INSERT INTO message_stores(display_name, entry_id, address, transport)"
             " VALUES (?1, randomblob(16), ?2, ?3)",
             name,
             address,
             transport,
             {})) {
      return E_FAIL;
    }
    // Reads back the entry identifier that randomblob made for the row just inserted.
    auto made = db.Prepare("SELECT entry_id FROM message_stores WHERE rowid = last_insert_rowid()");
    entry = EntryOf(made);
    // INSERT OR REPLACE overwrites an account row whose store had vanished.
    if (!entry || !Run(db,
                       "INSERT OR REPLACE INTO email_accounts(identifier, store_entry) VALUES (?1, ?4)",
                       change.identifier,
                       {},
                       {},
                       *entry)) {
      return E_FAIL;
    }
  }
  // Settings are replaced whole: the old parms go first, so a parm left out of the new document
  // does not survive.
  if (!Run(db, "DELETE FROM email_account_parms WHERE store_entry = ?4", {}, {}, {}, *entry)) return E_FAIL;
  for (const EmailAccountParm& parm : change.parms) {
    if (!Run(db,
             "INSERT INTO email_account_parms(store_entry, name, value) VALUES (?4, ?1, ?2)",
             parm.name,
             parm.value,
             {},
             *entry)) {
      return E_FAIL;
    }
  }
  // Only queued here; Apply writes it once every change has succeeded.
  if (change.secret) secrets.stored.emplace_back(*entry, *change.secret);
  return S_OK;
}

HRESULT RemoveAccount(ce::sqlite::Connection& db, const EmailAccountChange& change, Secrets& secrets) {
  const std::optional<Entry> entry = AccountStore(db, change.identifier);
  if (!entry) return MAPI_E_NOT_FOUND;
  auto name = db.Prepare("SELECT display_name FROM message_stores WHERE entry_id = ?1");
  name.Bind(1, std::span<const uint8_t>(*entry));
  if (name.Step() != SQLITE_ROW) return E_FAIL;
  Entry removed;
  // DeleteStoreRows is given the store's display name; the entry it leaves in `removed` is queued
  // for forgetting.
  if (DeleteStoreRows(db, name.ColumnText16(0), removed) != StoreChange::kDone) return E_FAIL;
  secrets.forgotten.push_back(std::move(removed));
  return S_OK;
}

void ForgetAll(const std::vector<std::pair<Entry, std::u16string>>& stored) {
  for (const auto& [entry, secret] : stored) ForgetSecret(entry);
}

HRESULT Apply(const std::vector<EmailAccountChange>& changes) {
  const auto db = OpenMessages();
  if (!db) return E_FAIL;
  ce::sqlite::WriteTransaction transaction(*db);
  if (!transaction.began()) return E_FAIL;
  Secrets secrets;
  for (const EmailAccountChange& change : changes) {
    const HRESULT hr = change.remove ? RemoveAccount(*db, change, secrets) : PutAccount(*db, change, secrets);
    // The first failing change ends the call before Commit, and before any secret has been
    // written.
    if (FAILED(hr)) return hr;
  }
  // The secrets are written before the accounts are committed, so that no
  // account is ever there without the secret it was given.
  for (size_t i = 0; i < secrets.stored.size(); ++i) {
    if (!StoreSecret(secrets.stored[i].first, secrets.stored[i].second)) {
      // Undoes only the secrets already stored: if the third write fails (i = 2), the first two
      // are forgotten.
      ForgetAll({secrets.stored.begin(), secrets.stored.begin() + static_cast<std::ptrdiff_t>(i)});
      return E_FAIL;
    }
  }
  if (!transaction.Commit()) {
    ForgetAll(secrets.stored);
    return E_FAIL;
  }
  // Done after the commit, so a failed commit never leaves a kept account without its secret.
  for (const Entry& entry : secrets.forgotten) ForgetSecret(entry);
  return S_OK;
}

std::optional<Entry> ProvisionedStore(ce::sqlite::Connection& db, const std::u16string& displayName) {
  // The join means a store of that name that no account made gives nullopt.
  return StoreFound(db,
                    "SELECT s.entry_id FROM message_stores s JOIN email_accounts a ON a.store_entry = s.entry_id"
                    " WHERE s.display_name = ?1",
                    displayName);
}

}  // namespace

std::optional<std::vector<EmailAccountParm>> ReadEmailAccountSettings(const std::u16string& displayName) {
  const auto db = OpenMessages();
  if (!db) return std::nullopt;
  const auto entry = ProvisionedStore(*db, displayName);
  if (!entry) return std::nullopt;
  // Sorted by name, not in document order.
  auto read = db->Prepare("SELECT name, value FROM email_account_parms WHERE store_entry = ?1 ORDER BY name");
  read.Bind(1, std::span<const uint8_t>(*entry));
  std::vector<EmailAccountParm> parms;
  while (read.Step() == SQLITE_ROW) parms.push_back({read.ColumnText16(0), read.ColumnText16(1)});
  return parms;
}

bool EmailAccountSecretIs(const std::u16string& displayName, std::u16string_view text) {
  const auto db = OpenMessages();
  if (!db) return false;
  const auto entry = ProvisionedStore(*db, displayName);
  return entry && SecretIs(*entry, text);
}

}  // namespace mapi

HRESULT ProcessEmailConfigXML(const char16_t* document, DWORD flags) {
  // Any flag value other than exactly CFGFLAG_PROCESS is refused, before the document is read.
  if (document == nullptr || flags != CFGFLAG_PROCESS) return E_INVALIDARG;
  std::vector<mapi::EmailAccountChange> changes;
  if (const HRESULT hr = mapi::ReadEmailConfigDocument(document, changes); FAILED(hr)) return hr;
  return mapi::Apply(changes);
}
