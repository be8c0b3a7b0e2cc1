/*
 * Serves a message store of messages.db as StoredStoreObject and its folders as
 * StoredFolderObject. Each carries the store's row id and the session prefix that every entry
 * identifier it makes or accepts is built with. The store object answers fixed properties and
 * opens folders and messages only for identifiers of its own store. Folder objects go to the
 * database on each call: unread counts, contents tables that RowTable loads when first read, and
 * message creation and deletion done inside WriteMessages, which logs each change for advise
 * sinks.
 */
#include "platform/mapi/msg_store.h"

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/sqlite_errors.h"
#include "platform/mapi/change_delivery.h"
#include "platform/mapi/message_props.h"
#include "platform/mapi/messages_db.h"
#include "platform/mapi/row_table.h"
#include "platform/mapi/stored_message.h"

namespace mapi {
namespace {

using Kind = EntryTarget::Kind;

constexpr ULONG kDefaultColumns[] = {PR_ENTRYID, PR_SUBJECT};

}  // namespace

EntryId StoredStoreObject::FolderId(Folder folder) const {
  return MakeEntryId(prefix_, {Kind::Folder, store_, folder, 0});
}

// Nullopt when the bytes don't parse, name another kind or name another store; the folder or
// message an identifier names is not checked against the database here.
std::optional<EntryTarget> StoredStoreObject::Own(const EntryId& id, EntryTarget::Kind kind) const {
  auto target = ReadEntryId(id);
  if (!target || target->kind != kind || target->store != store_) return std::nullopt;
  return target;
}

// Each requested tag yields one value at the same position; an unknown tag becomes a PT_ERROR
// value with MAPI_E_NOT_FOUND, and the call still returns S_OK.
HRESULT StoredStoreObject::GetProps(std::span<const ULONG> tags, std::vector<SPropValue>* values) {
  if (values == nullptr) return E_INVALIDARG;
  values->clear();
  for (const ULONG tag : tags) {
    switch (tag) {
      case PR_DISPLAY_NAME: values->emplace_back(tag, displayName_); break;
      // Inbox and message 0 only fill the slots here; Own looks at kind and store alone.
      case PR_ENTRYID: values->emplace_back(tag, MakeEntryId(prefix_, {Kind::Store, store_, Folder::Inbox, 0})); break;
      case PR_IPM_SENTMAIL_ENTRYID: values->emplace_back(tag, FolderId(Folder::SentItems)); break;
      case PR_IPM_WASTEBASKET_ENTRYID: values->emplace_back(tag, FolderId(Folder::DeletedItems)); break;
      case PR_CE_IPM_DRAFTS_ENTRYID: values->emplace_back(tag, FolderId(Folder::Drafts)); break;
      case PR_CE_IPM_OUTBOX_ENTRYID: values->emplace_back(tag, FolderId(Folder::Outbox)); break;
      default: values->push_back(SPropValue::Error(tag, MAPI_E_NOT_FOUND));
    }
  }
  return S_OK;
}

HRESULT StoredStoreObject::GetReceiveFolder(EntryId* id) {
  if (id == nullptr) return E_INVALIDARG;
  *id = FolderId(Folder::Inbox);
  return S_OK;
}

HRESULT StoredStoreObject::OpenFolder(const EntryId& id, boost::intrusive_ptr<IMAPIFolder>* folder) {
  if (folder == nullptr) return E_INVALIDARG;
  const auto target = Own(id, Kind::Folder);
  if (!target) return MAPI_E_INVALID_ENTRYID;
  *folder = new StoredFolderObject(store_, target->folder, prefix_);
  return S_OK;
}

HRESULT StoredStoreObject::OpenMessage(const EntryId& id, boost::intrusive_ptr<IMessage>* message) {
  if (message == nullptr) return E_INVALIDARG;
  const auto target = Own(id, Kind::Message);
  if (!target) return MAPI_E_INVALID_ENTRYID;
  auto db = OpenMessages();
  if (!db) return E_FAIL;
  // An identifier of before a move names nothing any more.
  const auto stored = ReadHeader(*db, target->message, HeaderValues());
  // An empty HeaderValues reads only id, store and folder, which is enough for this check; a
  // deleted row gives nullopt.
  if (!stored || stored->store != store_ || stored->folder != target->folder) return MAPI_E_NOT_FOUND;
  *message = new StoredMessageObject(store_, target->message, prefix_);
  return S_OK;
}

HRESULT StoredStoreObject::Advise(ULONG mask, boost::intrusive_ptr<IMAPIAdviseSink> sink, ULONG* connection) {
  if (!sink || connection == nullptr) return E_INVALIDARG;
  const ULONG made = AddAdvise(store_, mask, prefix_, std::move(sink));
  if (made == 0) return E_FAIL;
  *connection = made;
  return S_OK;
}

HRESULT StoredStoreObject::Unadvise(ULONG connection) { return RemoveAdvise(connection) ? S_OK : E_INVALIDARG; }

HRESULT StoredFolderObject::GetProps(std::span<const ULONG> tags, std::vector<SPropValue>* values) {
  if (values == nullptr) return E_INVALIDARG;
  // The database is opened before any tag is looked at, so even a request for PR_ENTRYID alone
  // gets E_FAIL when it cannot be opened.
  auto db = OpenMessages();
  if (!db) return E_FAIL;
  values->clear();
  for (const ULONG tag : tags) {
    if (tag == PR_ENTRYID) {
      values->emplace_back(tag, MakeEntryId(prefix_, {Kind::Folder, store_, folder_, 0}));
    } else if (tag == PR_DISPLAY_NAME) {
      values->emplace_back(tag, std::u16string(FolderName(folder_)));
    } else if (tag == PR_CONTENT_UNREAD) {
      // Counts messages whose flags bit 1 (MSGFLAG_READ) is clear; the statement is prepared anew
      // for each PR_CONTENT_UNREAD among the tags.
      auto unread = db->Prepare("SELECT COUNT(*) FROM messages WHERE store = ?1 AND folder = ?2 AND (flags & 1) = 0");
      unread.Bind(1, store_);
      unread.Bind(2, int64_t{static_cast<int>(folder_)});
      if (unread.Step() != SQLITE_ROW) return E_FAIL;
      values->emplace_back(tag, static_cast<LONG>(unread.ColumnInt(0)));
    } else {
      values->push_back(SPropValue::Error(tag, MAPI_E_NOT_FOUND));
    }
  }
  return S_OK;
}

HRESULT StoredFolderObject::GetContentsTable(boost::intrusive_ptr<IMAPITable>* table) {
  if (table == nullptr) return E_INVALIDARG;
  *table = new RowTable({std::begin(kDefaultColumns), std::end(kDefaultColumns)},
                        [store = store_, folder = folder_, prefix = prefix_](
                            const std::vector<ULONG>& columns, ULONG sortTag, bool descending, SRowSet* rows) {
                          auto db = OpenMessages();
                          if (!db) return E_FAIL;
                          // Only what the columns show is read.
                          ForEachFolderHeader(*db,
                                              store,
                                              folder,
                                              HeaderValuesFor(columns),
                                              SortColumn(sortTag),
                                              descending,
                                              [&](StoredMessage&& message) {
                                                rows->push_back(MessageProps(std::move(message), prefix, columns));
                                              });
                          return S_OK;
                        });
  return S_OK;
}

HRESULT StoredFolderObject::CreateMessage(boost::intrusive_ptr<IMessage>* message) {
  if (message == nullptr) return E_INVALIDARG;
  int64_t id = 0;
  // The insert and its fnevObjectCreated entry commit together; id is set inside the transaction
  // and used only when the write succeeds.
  const bool written = WriteMessages([&](ce::sqlite::Connection& db, std::vector<Change>& changes) {
    auto insert = db.Prepare("INSERT INTO messages(store, folder) VALUES (?1, ?2)");
    insert.Bind(1, store_);
    insert.Bind(2, int64_t{static_cast<int>(folder_)});
    if (insert.Step() != SQLITE_DONE) return false;
    // The row id is the message id, the same in every process.
    id = sqlite3_last_insert_rowid(db.get());
    changes.push_back({fnevObjectCreated, store_, id, folder_, folder_, {}});
    return true;
  });
  if (!written) return E_FAIL;
  *message = new StoredMessageObject(store_, id, prefix_);
  return S_OK;
}

HRESULT StoredFolderObject::DeleteMessages(std::span<const EntryId> ids) {
  bool partial = false;
  // All deletions share one transaction: a database error on any of them returns false and fails
  // the whole write. An identifier that names nothing here only marks partial completion. An empty
  // list logs no change and returns S_OK.
  const bool written = WriteMessages([&](ce::sqlite::Connection& db, std::vector<Change>& changes) {
    auto removeRecipients = db.Prepare("DELETE FROM recipients WHERE message = ?1");
    auto remove = db.Prepare("DELETE FROM messages WHERE id = ?1 AND store = ?2 AND folder = ?3");
    for (const EntryId& id : ids) {
      const auto target = ReadEntryId(id);
      if (!target || target->kind != Kind::Message || target->store != store_ || target->folder != folder_) {
        partial = true;
        continue;
      }
      ce::sqlite::StatementUse useRemove(remove);
      remove.Bind(1, target->message);
      remove.Bind(2, store_);
      remove.Bind(3, int64_t{static_cast<int>(folder_)});
      if (remove.Step() != SQLITE_DONE) return false;
      // The DELETE matches id, store and folder together, so a message already deleted or moved
      // away removes no row; given [A, A], A is deleted once and the second entry marks partial.
      if (sqlite3_changes(db.get()) != 1) {
        partial = true;
        continue;
      }
      // Recipients are removed only after their message row was, so a moved message keeps its
      // recipients.
      ce::sqlite::StatementUse useRecipients(removeRecipients);
      removeRecipients.Bind(1, target->message);
      if (removeRecipients.Step() != SQLITE_DONE) return false;
      changes.push_back({fnevObjectDeleted, store_, target->message, folder_, folder_, {}});
    }
    return true;
  });
  // WriteMessages leaves why it failed as the thread's last error.
  if (!written) return ce::sqlite::StoreFailure(GetLastError());
  // MAPI_W_PARTIAL_COMPLETION is a success code: the messages that were found stay deleted.
  return partial ? MAPI_W_PARTIAL_COMPLETION : S_OK;
}

}  // namespace mapi
