/*
 * Lists the phone's messages by reading each store's folders through MAPI. ListPhoneMessages walks
 * the stores from messages.db, opens each by name in the session, reads each folder's contents
 * table into PhoneMessage records with ReadFolder, and sorts the result; FindPhoneMessage and
 * OpenFolderOf build on that list. Failures are reported as Win32 codes through FailureOf, which
 * is why ListPhoneMessages clears the thread's last error first. MessagingLogon pairs MAPI
 * initialisation and logon with their undoing.
 */
#include "tools/velora-device/phone_messages.h"

#include <algorithm>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "tools/velora-device/command_errors.h"

namespace velora::device {
namespace {

// Indexed by the folder's value minus one; a tag of 0 stands for the store's receive folder.
constexpr ULONG kFolderTags[] = {
    0, PR_CE_IPM_OUTBOX_ENTRYID, PR_CE_IPM_DRAFTS_ENTRYID, PR_IPM_SENTMAIL_ENTRYID, PR_IPM_WASTEBASKET_ENTRYID};

EntryId FolderIdOf(IMsgStore& store, mapi::Folder folder) {
  EntryId id;
  // mapi::Folder values start at 1, so the first folder uses entry 0.
  const ULONG tag = kFolderTags[static_cast<int>(folder) - 1];
  if (tag == 0) {
    store.GetReceiveFolder(&id);
    return id;
  }
  std::vector<SPropValue> values;
  const ULONG tags[] = {tag};
  // If the property cannot be read or does not hold bytes, the id stays empty.
  if (SUCCEEDED(store.GetProps(tags, &values)) && !values.empty()) {
    if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&values[0].value)) id = *bytes;
  }
  return id;
}

boost::intrusive_ptr<IMAPIFolder> OpenStoreFolder(IMsgStore& store, mapi::Folder folder) {
  boost::intrusive_ptr<IMAPIFolder> opened;
  if (FAILED(store.OpenFolder(FolderIdOf(store, folder), &opened))) return nullptr;
  return opened;
}

FILETIME TimeOf(const SRow& columns) {
  // Column 4 of kMessageColumns holds the time; a row without it sorts as time 0.
  const auto* time = std::get_if<FILETIME>(&columns[4].value);
  return time != nullptr ? *time : 0;
}

// Why a call on the stores failed: the Win32 error its result carries, else
// the thread's last error, which messages.db leaves where it could not be
// opened or read.
DWORD FailureOf(HRESULT result) {
  if (const DWORD carried = ce::Win32ErrorOf(result); carried != ERROR_SUCCESS) return carried;
  const DWORD last = GetLastError();
  // Falls back to ERROR_GEN_FAILURE so a failure is never reported as success.
  return last != ERROR_SUCCESS ? last : static_cast<DWORD>(ERROR_GEN_FAILURE);
}

// ERROR_SUCCESS once the folder's messages are added to `messages`.
DWORD ReadFolder(IMsgStore& store, const std::u16string& name, mapi::Folder folder,
                 boost::intrusive_ptr<IMsgStore> storeObject, std::vector<PhoneMessage>* messages) {
  auto opened = OpenStoreFolder(store, folder);
  // E_FAIL carries no Win32 error, so the reason comes from the thread's last error.
  if (!opened) return FailureOf(E_FAIL);
  boost::intrusive_ptr<IMAPITable> table;
  if (const HRESULT hr = opened->GetContentsTable(&table); FAILED(hr)) return FailureOf(hr);
  if (const HRESULT hr = table->SetColumns(kMessageColumns); FAILED(hr)) return FailureOf(hr);
  for (;;) {
    SRowSet rows;
    // Rows are fetched ten at a time until an empty set marks the end.
    if (const HRESULT hr = table->QueryRows(10, &rows); FAILED(hr)) return FailureOf(hr);
    if (rows.empty()) return ERROR_SUCCESS;
    for (SRow& row : rows) {
      // Column 0 is the entry id, and ReadEntryId gives the message's number; an id it cannot read
      // ends the folder with ERROR_BADDB.
      const auto& id = std::get<std::vector<uint8_t>>(row[0].value);
      const auto target = mapi::ReadEntryId(id);
      if (!target) return ERROR_BADDB;
      // Each message keeps a reference to its opened store so OpenFolderOf can reopen its folder
      // later.
      messages->push_back({target->message, name, folder, storeObject, id, std::move(row)});
    }
  }
}

}  // namespace

MessagingLogon::MessagingLogon() {
  // Logon is tried only after MAPIInitialize succeeds; a failed logon leaves session_ empty, and
  // ok() then returns false.
  initialised_ = SUCCEEDED(MAPIInitialize());
  if (initialised_ && FAILED(MAPILogonEx(session_))) session_.reset();
}

MessagingLogon::~MessagingLogon() {
  // Logoff runs before MAPIUninitialize.
  if (session_) session_->Logoff();
  if (initialised_) MAPIUninitialize();
}

std::optional<std::vector<PhoneMessage>> ListPhoneMessages(MapiSession& session,
                                                           const std::optional<std::u16string>& store,
                                                           std::optional<mapi::Folder> folder, DWORD* error) {
  // The last error is cleared so FailureOf does not pick up one left by an earlier call.
  SetLastError(ERROR_SUCCESS);
  const auto stores = mapi::ReadMessageStores();
  if (!stores) {
    *error = FailureOf(E_FAIL);
    return std::nullopt;
  }
  std::vector<PhoneMessage> messages;
  for (const auto& row : *stores) {
    if (store && row.displayName != *store) continue;
    boost::intrusive_ptr<IMsgStore> opened;
    if (const HRESULT hr = OpenMsgStoreNamed(session, row.displayName, &opened); FAILED(hr)) {
      *error = FailureOf(hr);
      return std::nullopt;
    }
    // Folder values run from 1 to kFolderCount.
    for (int i = 1; i <= mapi::kFolderCount; ++i) {
      const auto each = static_cast<mapi::Folder>(i);
      if (folder && each != *folder) continue;
      *error = ReadFolder(*opened, row.displayName, each, opened, &messages);
      if (*error != ERROR_SUCCESS) return std::nullopt;
    }
  }
  std::stable_sort(messages.begin(), messages.end(), [](const PhoneMessage& a, const PhoneMessage& b) {
    const FILETIME first = TimeOf(a.columns), second = TimeOf(b.columns);
    // Messages with the same time put the larger number first, so messages numbered 7 and 9 list 9
    // then 7.
    return first != second ? first > second : a.number > b.number;
  });
  return messages;
}

MessageLookup FindPhoneMessage(MapiSession& session, int64_t number) {
  MessageLookup lookup;
  // The whole listing is read; if the read fails, message stays empty and error is set.
  auto messages = ListPhoneMessages(session, std::nullopt, std::nullopt, &lookup.error);
  if (!messages) return lookup;
  for (PhoneMessage& message : *messages) {
    if (message.number == number) {
      lookup.message = std::move(message);
      break;
    }
  }
  return lookup;
}

boost::intrusive_ptr<IMAPIFolder> OpenFolderOf(const PhoneMessage& message) {
  return OpenStoreFolder(*message.storeObject, message.folder);
}

std::optional<int64_t> ParseMessageNumber(const std::string& word) {
  // Eighteen digits always fit in int64_t, so stoll cannot overflow; signs and spaces are
  // rejected.
  if (word.empty() || word.size() > 18 || word.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int64_t number = std::stoll(word);
  // Zero, including "000", is not a message number.
  if (number <= 0) return std::nullopt;
  return number;
}

std::string OneLine(std::u16string_view text) { return ce::Utf16ToUtf8(ce::EscapedOnOneLine(text)); }

}  // namespace velora::device
