/*
 * Opens one message store of the messaging interface by display name and reads its folders into
 * query results. The constructor initialises the interface, logs on, opens the first matching
 * store and advises a sink on it. Select attaches the store, sink and session to a
 * MailQueryResult, reads the Inbox and, when asked, Sent Items in batches of rows, and leaves
 * clones of the condition and ordering in the result. Close and DeleteStore undo the opening steps
 * in reverse: unadvise, release the store, log off, uninitialise. When no store matched, m_store
 * stays null, and the public methods check it first.
 */
#include "services/messaging/mail_database.h"

#include "foundation/base/exception.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/error_words.h"
#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/velora_assert.h"
#include "platform/ce/windows/windows.h"
#include "platform/mapi/mail_actions.h"
#include "services/machine_status/machine_status.h"

namespace Velora::database {
namespace {

constexpr char16_t kOpen[] = u"Velora::database::MailDatabase::MailDatabase";
constexpr char16_t kSelect[] = u"Velora::database::MailDatabase::Select";
constexpr char16_t kRead[] = u"Velora::database::MailDatabase::ReadMessagesFromFolder";
constexpr char16_t kUnread[] = u"Velora::database::MailDatabase::GetUnreadMessageCount";

// Created, deleted, modified, moved and copied.
constexpr ULONG kAdviseMask = 0x7C;
// Rows asked of each QueryRows call; 23 rows are read as 10, 10 and 3.
constexpr ULONG kRowsPerRead = 10;
constexpr ULONG PR_CE_USE_SIGNATURE_REPLY = 0x811A000B;
constexpr ULONG PR_CE_USE_SIGNATURE_FORWARD = 0x811B000B;
// What the platform's synchronisation is started with.
constexpr DWORD kSyncFlags = 9;

// Turns a failed HRESULT into an exception that carries the function name and line given.
void ThrowIfFailed(HRESULT hr, const char16_t* function, int32_t line) {
  if (FAILED(hr)) throw Velora::Exception(hr, function, line);
}

// The store's sort key for a field of the query's ordering; 0 keeps the
// store's own order.
ULONG SortKey(const Velora::string& field) {
  // Names compare caselessly, so "subject" also sorts by PR_SUBJECT.
  if (field.caselessEqual(u"DeliveryTime")) return PR_MESSAGE_DELIVERY_TIME;
  if (field.caselessEqual(u"Sender")) return PR_SENDER_NAME;
  if (field.caselessEqual(u"SenderAddress")) return PR_EMAIL_ADDRESS;
  if (field.caselessEqual(u"Subject")) return PR_SUBJECT;
  if (field.caselessEqual(u"Size")) return PR_CONTENT_LENGTH;
  return 0;
}

// An empty span for a value that holds no bytes, such as an error value.
std::span<const uint8_t> BytesOf(const SPropValue& value) {
  const auto* bytes = std::get_if<std::vector<uint8_t>>(&value.value);
  return bytes != nullptr ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>();
}

std::span<const uint8_t> BytesOf(const MessageID& id) { return {id.GetData(), id.GetSize()}; }

}  // namespace

MailDatabase::MailDatabase(const Velora::string& name, Velora::Log::ScopedLogPtr log)
    : m_name(name), m_log(std::move(log)) {
  try {
    // The flag is set right after success, so Close uninitialises only what was initialised.
    ThrowIfFailed(MAPIInitialize(), kOpen, 53);
    m_mapiInitialized = true;
    std::unique_ptr<MapiSession> session;
    ThrowIfFailed(MAPILogonEx(session), kOpen, 57);
    // The session is kept only once logon succeeded, so Close logs off only a live session.
    m_session = std::move(session);
    std::unique_ptr<MapiStoresTable> stores;
    ThrowIfFailed(m_session->GetMsgStoresTable(stores), kOpen, 61);
    mapi::MessageStoreRow row;
    while (stores->QueryRow(row) == S_OK) {
      const Velora::string displayName(row.displayName.data(), static_cast<int32_t>(row.displayName.size()));
      // The first store whose name equals m_name caselessly is opened; later equal names are never
      // looked at.
      if (!displayName.caselessEqual(m_name)) continue;
      ThrowIfFailed(m_session->OpenMsgStore(row.entryId, &m_store), kOpen, 93);
      m_storeId = MessageIDOf(row.entryId);
      break;
    }
  } catch (...) {
    // The destructor of an object that never was does not run.
    Close();
    throw;
  }
  // No store matched: the object stays an empty store with no sink.
  if (!m_store) return;
  boost::intrusive_ptr<MailAdviseSink> sink(new MailAdviseSink);
  // Without the sink the store still answers, but results stay as read.
  if (SUCCEEDED(m_store->Advise(kAdviseMask, sink, &m_adviseConnection))) m_sink = std::move(sink);
}

MailDatabase::~MailDatabase() { Close(); }

void MailDatabase::Close() {
  // Unadvise needs the store, so it runs before the store is released, just as logoff runs before
  // MAPIUninitialize.
  if (m_sink && m_store) m_store->Unadvise(m_adviseConnection);
  m_sink.reset();
  m_store.reset();
  if (m_session) {
    m_session->Logoff();
    m_session.reset();
  }
  if (m_mapiInitialized) {
    m_mapiInitialized = false;
    MAPIUninitialize();
  }
}

boost::intrusive_ptr<IMAPIFolder> MailDatabase::OpenInbox(const char16_t* function, int32_t findLine, int32_t openLine,
                                                          EntryId* id) {
  EntryId inbox;
  ThrowIfFailed(m_store->GetReceiveFolder(&inbox), function, findLine);
  boost::intrusive_ptr<IMAPIFolder> folder;
  ThrowIfFailed(m_store->OpenFolder(inbox, &folder), function, openLine);
  if (id != nullptr) *id = std::move(inbox);
  return folder;
}

boost::intrusive_ptr<IMAPIFolder> MailDatabase::OpenFolderOf(ULONG property, const char16_t* function, int32_t readLine,
                                                             int32_t openLine, EntryId* id) {
  const ULONG tags[] = {property};
  std::vector<SPropValue> values;
  ThrowIfFailed(m_store->GetProps(tags, &values), function, readLine);
  // GetProps can succeed while the value itself is an error; that error's code is thrown, or
  // MAPI_E_NOT_FOUND when no value came back.
  if (values.empty() || values[0].IsError()) {
    const auto* error = values.empty() ? nullptr : std::get_if<PropError>(&values[0].value);
    throw Velora::Exception(error != nullptr ? error->code : MAPI_E_NOT_FOUND, function, readLine);
  }
  const auto bytes = BytesOf(values[0]);
  EntryId folderId(bytes.begin(), bytes.end());
  boost::intrusive_ptr<IMAPIFolder> folder;
  ThrowIfFailed(m_store->OpenFolder(folderId, &folder), function, openLine);
  if (id != nullptr) *id = std::move(folderId);
  return folder;
}

boost::intrusive_ptr<IMAPIFolder> MailDatabase::TryOpenFolderOf(ULONG property) {
  const ULONG tags[] = {property};
  std::vector<SPropValue> values;
  // Every failure, an error value included, gives null.
  if (FAILED(m_store->GetProps(tags, &values)) || values.empty() || values[0].IsError()) return nullptr;
  const auto bytes = BytesOf(values[0]);
  boost::intrusive_ptr<IMAPIFolder> folder;
  if (FAILED(m_store->OpenFolder(EntryId(bytes.begin(), bytes.end()), &folder))) return nullptr;
  return folder;
}

boost::intrusive_ptr<IQueryResult<MailMessage>> MailDatabase::Select(IWhereCondition* whereIn, ISortBy* sortByIn) {
  VELORA_ASSERT(OnUiThread());
  boost::intrusive_ptr<MailQueryResult> result(new MailQueryResult(m_log));
  if (!m_store) return result;
  // A mail store's conditions and orderings are all of its own kind.
  const auto* where = static_cast<MailWhereCondition*>(whereIn);
  const auto* sortBy = static_cast<MailSortBy*>(sortByIn);
  result->Attach(m_store, m_sink, m_session);
  // Only a "Receiver" condition reads it, the same for every row.
  const Velora::string ownNumber =
      where != nullptr ? Velora::Services::MachineStatus::GetPhoneNumber() : Velora::string();

  EntryId inboxId;
  const auto inbox = OpenInbox(kSelect, 315, 318, &inboxId);
  // Each folder is added to the result before its messages are read: first the Inbox, then Sent
  // Items.
  result->AddFolder(MessageIDOf(inboxId));
  ReadMessagesFromFolder(*inbox, where, sortBy, true, ownNumber, *result);
  // Without a condition only the Inbox is read.
  if (where != nullptr && where->m_includeSentItems) {
    EntryId sentId;
    const auto sent = OpenFolderOf(PR_IPM_SENTMAIL_ENTRYID, kSelect, 332, 335, &sentId);
    result->AddFolder(MessageIDOf(sentId));
    ReadMessagesFromFolder(*sent, where, sortBy, false, ownNumber, *result);
  }
  // The result keeps clones, so the caller's condition and ordering may go away once Select
  // returns.
  result->SetQuery(where != nullptr ? where->Clone() : nullptr, sortBy != nullptr ? sortBy->Clone() : nullptr);
  return result;
}

void MailDatabase::ReadMessagesFromFolder(IMAPIFolder& folder, const MailWhereCondition* where,
                                          const MailSortBy* sortBy, bool inInbox, const Velora::string& ownNumber,
                                          MailQueryResult& result) {
  boost::intrusive_ptr<IMAPITable> table;
  ThrowIfFailed(folder.GetContentsTable(&table), kRead, 382);
  // An order the store does not know leaves its own; the result orders
  // later messages itself.
  if (sortBy != nullptr) table->SortTable(SortKey(sortBy->GetField()), sortBy->GetDirection() != 0);
  // The ten columns keep their positions, but one that no row test reads is
  // a placeholder the store does not fill: the messages are read from the
  // store when first used, never from these rows.
  const RowColumns read = where != nullptr ? where->ColumnsRead() : RowColumns();
  ULONG columns[std::size(kMessageColumns)];
  for (size_t i = 0; i < std::size(kMessageColumns); ++i) {
    // Position 0 is always read, since its bytes bind each message below; with no condition every
    // other position is PR_NULL.
    columns[i] = i == 0 || read[i] ? kMessageColumns[i] : PR_NULL;
  }
  ThrowIfFailed(table->SetColumns(columns), kRead, 434);
  ULONG remaining = 0;
  ThrowIfFailed(table->GetRowCount(&remaining), kRead, 439);
  // Each pass asks for at most kRowsPerRead rows and takes them off remaining before the query
  // runs.
  while (remaining > 0) {
    const ULONG asked = remaining > kRowsPerRead ? kRowsPerRead : remaining;
    remaining -= asked;
    SRowSet rows;
    if (FAILED(table->QueryRows(asked, &rows))) {
      throw Velora::Exception(Velora::string(u"Couldn't find the Mail store"), kRead, 460);
    }
    for (const SRow& row : rows) {
      // Without a condition every row matches; inInbox tells a row test which folder's pass the
      // row came from.
      const MatchResult match =
          where != nullptr ? where->IsMatch(MailRow{row, inInbox, ownNumber}) : MatchResult::Match;
      // A NoMatch row gets no message object at all.
      if (match == MatchResult::NoMatch) continue;
      auto message = std::make_shared<MailMessage>();
      // A row without values binds an empty id.
      message->Bind(row.empty() ? std::span<const uint8_t>() : BytesOf(row[0]), m_store);
      if (match == MatchResult::Match) {
        result.Append(std::move(message));
      } else {
        // A row the row test could not decide (NeedsMessage) goes through PostInsert rather than
        // Append.
        result.PostInsert(std::move(message));
      }
    }
  }
}

uint32_t MailDatabase::GetUnreadMessageCount() {
  if (!m_store) return 0;
  const auto inbox = OpenInbox(kUnread, 739, 742);
  // The count is the Inbox folder's PR_CONTENT_UNREAD; a value that is not a LONG, such as an
  // error, gives 0.
  const ULONG tags[] = {PR_CONTENT_UNREAD};
  std::vector<SPropValue> values;
  ThrowIfFailed(inbox->GetProps(tags, &values), kUnread, 749);
  const auto* count = values.empty() ? nullptr : std::get_if<LONG>(&values[0].value);
  return count != nullptr ? static_cast<uint32_t>(*count) : 0;
}

bool MailDatabase::CompareIDs(const MessageID& a, const MessageID& b) {
  if (!m_store || !m_session) return false;
  // False without a store or session, when the session cannot compare the ids, or when they
  // differ.
  ULONG same = FALSE;
  return SUCCEEDED(m_session->CompareEntryIDs(BytesOf(a), BytesOf(b), &same)) && same == TRUE;
}

// Goes by the account name alone, so it runs even when no store was found.
void MailDatabase::Synchronize() { MailSyncMessages(m_name.c_str(), kSyncFlags); }

bool MailDatabase::GetUseSignatureReplyForwardProperty() {
  if (!m_store) return false;
  const ULONG tags[] = {PR_CE_USE_SIGNATURE_REPLY, PR_CE_USE_SIGNATURE_FORWARD};
  std::vector<SPropValue> values;
  // True only when both properties come back as nonzero LONGs; any missing, error or zero value
  // gives false.
  if (FAILED(m_store->GetProps(tags, &values)) || values.size() != 2) return false;
  for (const SPropValue& value : values) {
    const auto* flag = std::get_if<LONG>(&value.value);
    if (value.IsError() || flag == nullptr || *flag == 0) return false;
  }
  return true;
}

void MailDatabase::DeleteStore() {
  // A window of class "Inbox.MainWnd", when one exists, is sent WM_CLOSE before anything is closed
  // here.
  if (const HWND messaging = FindWindowW(u"Inbox.MainWnd", nullptr)) SendMessageW(messaging, WM_CLOSE, 0, 0);
  if (m_sink) {
    if (m_store) m_store->Unadvise(m_adviseConnection);
    m_sink.reset();
  }
  // Why the store is still there, said once everything is closed.
  DWORD failure = ERROR_SUCCESS;
  if (m_session) {
    // What the store was opened by; the session's answer changes nothing
    // here but the error left.
    const auto id = BytesOf(m_storeId);
    if (const HRESULT deleted = m_session->DeleteMsgStore(EntryId(id.begin(), id.end())); FAILED(deleted)) {
      // ce::FailureErrorOf turns the failed HRESULT into the error kept for the end.
      failure = ce::FailureErrorOf(deleted);
    }
    // The id and store are dropped whatever DeleteMsgStore returned, so afterwards the object acts
    // as a store that found nothing.
    m_storeId = MessageID();
    m_store.reset();
    m_session->Logoff();
    m_session.reset();
  }
  if (m_mapiInitialized) {
    m_mapiInitialized = false;
    MAPIUninitialize();
  }
  // Set last, after Logoff and MAPIUninitialize, so neither can overwrite it; without a session it
  // stays ERROR_SUCCESS.
  SetLastError(failure);
}

}  // namespace Velora::database
