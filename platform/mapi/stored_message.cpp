/*
 * Implements the stored message's calls over messages.db. Reads open a connection, check that the
 * row is there and answer from it. Writes run inside WriteMessages, whose callback checks the
 * message, changes its rows and records a Change; a false from that callback becomes
 * MAPI_E_NOT_FOUND. Body streams are copied into a BytesStream when opened, so later writes do not
 * show in a stream already handed out.
 */
#include "platform/mapi/stored_message.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/mapi/message_props.h"
#include "platform/mapi/message_writes.h"
#include "platform/mapi/messages_db.h"
#include "platform/mapi/row_table.h"

namespace mapi {
namespace {

// A body stream's bytes as they were when it was opened.
class BytesStream final : public IStream {
 public:
  explicit BytesStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  HRESULT Stat(uint64_t* size) override {
    if (size == nullptr) return E_INVALIDARG;
    *size = bytes_.size();
    return S_OK;
  }

  HRESULT Read(void* buffer, uint32_t size, uint32_t* read) override {
    if (buffer == nullptr && size > 0) return E_INVALIDARG;
    // Reads from the position up to the end at most. With 10 bytes, position 8 and a request for
    // 5, two bytes are copied and the position becomes 10. The next read copies nothing, reports 0
    // read and still answers S_OK.
    const size_t count = std::min<size_t>(size, bytes_.size() - position_);
    if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    if (read != nullptr) *read = static_cast<uint32_t>(count);
    return S_OK;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

// Whether the message is there, reading `values` of it into `message` when
// one is given; never its streams' bytes.
bool Exists(ce::sqlite::Connection& db, int64_t id, StoredMessage* message, HeaderValues values = HeaderValues()) {
  // An empty answer from ReadHeader is taken to mean the message is missing.
  auto stored = ReadHeader(db, id, values);
  if (!stored) return false;
  if (message != nullptr) *message = std::move(*stored);
  return true;
}

}  // namespace

HRESULT StoredMessageObject::GetProps(std::span<const ULONG> tags, std::vector<SPropValue>* values) {
  if (values == nullptr) return E_INVALIDARG;
  auto db = OpenMessages();
  if (!db) return E_FAIL;
  StoredMessage message;
  // HeaderValuesFor narrows the read to what the requested tags need, and MessageProps then shapes
  // the answer with the session's prefix.
  if (!Exists(*db, id_, &message, HeaderValuesFor(tags))) return MAPI_E_NOT_FOUND;
  *values = MessageProps(std::move(message), prefix_, tags);
  return S_OK;
}

HRESULT StoredMessageObject::SetProps(std::span<const SPropValue> values) {
  if (!AreWritableProps(values)) return E_INVALIDARG;
  const bool written = WriteMessages([&](ce::sqlite::Connection& db, std::vector<Change>& changes) {
    StoredMessage message;
    if (!Exists(db, id_, &message) || !WriteProps(db, id_, values)) return false;
    // The folder stands as both new and old because the message does not move. The change names
    // every tag written, so listeners see what changed.
    Change change{fnevObjectModified, store_, id_, message.folder, message.folder, {}};
    for (const SPropValue& value : values) change.tags.push_back(value.ulPropTag);
    changes.push_back(std::move(change));
    return true;
  });
  return written ? S_OK : MAPI_E_NOT_FOUND;
}

HRESULT StoredMessageObject::ModifyRecipients(const SRowSet& recipients) {
  const bool written = WriteMessages([&](ce::sqlite::Connection& db, std::vector<Change>& changes) {
    StoredMessage message;
    if (!Exists(db, id_, &message) || !AddRecipients(db, id_, recipients)) return false;
    changes.push_back({fnevObjectModified, store_, id_, message.folder, message.folder, {}});
    return true;
  });
  return written ? S_OK : MAPI_E_NOT_FOUND;
}

HRESULT StoredMessageObject::GetRecipientTable(boost::intrusive_ptr<IMAPITable>* table) {
  if (table == nullptr) return E_INVALIDARG;
  auto db = OpenMessages();
  if (!db) return E_FAIL;
  if (!Exists(*db, id_, nullptr)) return MAPI_E_NOT_FOUND;
  auto recipients = ReadRecipients(*db, id_);
  // A message without recipients gets MAPI_E_NO_RECIPIENTS rather than an empty table.
  if (recipients.empty()) return MAPI_E_NO_RECIPIENTS;
  *table = new RowTable({PR_RECIPIENT_TYPE, PR_DISPLAY_NAME, PR_EMAIL_ADDRESS, PR_ADDRTYPE},
                        [recipients](const std::vector<ULONG>& columns, ULONG, bool, SRowSet* rows) {
                          // The rows come from the copy captured when the table was made, and each
                          // query appends all of them. The count and flag arguments are not used.
                          for (const auto& recipient : recipients) rows->push_back(RecipientRow(recipient, columns));
                          return S_OK;
                        });
  return S_OK;
}

HRESULT StoredMessageObject::OpenProperty(ULONG tag, boost::intrusive_ptr<IStream>* stream) {
  if (stream == nullptr || !IsBodyStream(tag)) return E_INVALIDARG;
  auto db = OpenMessages();
  if (!db) return E_FAIL;
  auto message = ReadMessage(*db, id_);
  if (!message) return MAPI_E_NOT_FOUND;
  // IsBodyStream has already admitted the tag, so any body tag other than the MIME text and
  // PR_BODY reads the HTML column.
  auto& bytes = tag == PR_CE_MIME_TEXT ? message->mime : tag == PR_BODY ? message->body : message->html;
  // A body the message does not have answers MAPI_E_NOT_FOUND, not an empty stream.
  if (!bytes) return MAPI_E_NOT_FOUND;
  *stream = new BytesStream(std::move(*bytes));
  return S_OK;
}

HRESULT StoredMessageObject::WriteProperty(ULONG tag, std::span<const uint8_t> bytes) {
  if (!IsBodyStream(tag)) return E_INVALIDARG;
  const bool written = WriteMessages([&](ce::sqlite::Connection& db, std::vector<Change>& changes) {
    StoredMessage message;
    if (!Exists(db, id_, &message) || !WriteStream(db, id_, tag, bytes)) return false;
    changes.push_back({fnevObjectModified, store_, id_, message.folder, message.folder, {tag}});
    return true;
  });
  return written ? S_OK : MAPI_E_NOT_FOUND;
}

HRESULT StoredMessageObject::SubmitMessage() {
  const bool written = WriteMessages([&](ce::sqlite::Connection& db, std::vector<Change>& changes) {
    StoredMessage message;
    if (!Exists(db, id_, &message)) return false;
    // Sent now: the transport stamps a message that has no time yet, so
    // that it sorts among the others by when it went.
    auto move = db.Prepare(
        "UPDATE messages SET folder = ?1, flags = flags & ~?2, delivery_time = coalesce(delivery_time, ?4) "
        "WHERE id = ?3");
    move.Bind(1, int64_t{static_cast<int>(Folder::SentItems)});
    // flags & ~MSGFLAG_UNSENT clears only the unsent bit and keeps every other flag.
    move.Bind(2, int64_t{MSGFLAG_UNSENT});
    move.Bind(3, id_);
    move.Bind(4, static_cast<int64_t>(ce::SystemTimeNow()));
    if (move.Step() != SQLITE_DONE) return false;
    // Reported as a move from the folder read before the update into Sent Items.
    changes.push_back({fnevObjectMoved, store_, id_, Folder::SentItems, message.folder, {}});
    return true;
  });
  if (!written) return MAPI_E_NOT_FOUND;
  // The line is appended only after the write returned true, so a message whose move failed is
  // never journaled; for id 42 the line is "submit 42". A failed append answers ERROR_WRITE_FAULT
  // while the move stays written.
  return ce::AppendJournalLine(u"submit " + ce::Utf8ToUtf16(std::to_string(id_)))
             ? S_OK
             : HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
}

}  // namespace mapi
