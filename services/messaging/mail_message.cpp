/*
 * Reads one message's header properties, recipients and MIME receiver from its store on demand and
 * caches them in the object. Bind sets the identifier and store and clears what was read. Each
 * getter first calls FetchDataFromStore(false), so the first getter after a Bind opens the message
 * and reads everything, and later getters return the cached values. m_status decides whether
 * GetReceiver reads the MIME source, and m_mimeParsed, which it shares with GetBody, keeps that
 * source from being parsed for the receiver more than once.
 */
#include "services/messaging/mail_message.h"

#include <string>

#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/text.h"
#include "services/messaging/mime_body_extractor.h"
#include "services/messaging/stream_property.h"

namespace Velora::database {
namespace {

// A missing entry identifier, sender address, delivery time, content length
// or class leaves the message unread; the others may be missing.
constexpr bool kNeededAt[std::size(kMessageColumns)] = {
    true, false, true, false, true, true, false, true, false, false};

// A value that does not hold text, such as one of another type, gives an empty string rather than
// failing.
Velora::string TextOf(const SPropValue& value) {
  const auto* text = std::get_if<std::u16string>(&value.value);
  if (text == nullptr) return {};
  return Velora::string(text->data(), static_cast<int32_t>(text->size()));
}

// A LONG is reinterpreted as unsigned, so -1 reads as 0xFFFFFFFF; any other type reads as 0.
uint32_t NumberOf(const SPropValue& value) {
  const auto* number = std::get_if<LONG>(&value.value);
  return number != nullptr ? static_cast<uint32_t>(*number) : 0;
}

}  // namespace

EntryId MailMessage::Id() const { return EntryId(m_id.GetData(), m_id.GetData() + m_id.GetSize()); }

void MailMessage::Bind(const MessageID& id, boost::intrusive_ptr<IMsgStore> store) {
  // Assigning to itself is skipped, but the cached state is still cleared by Rebind.
  if (&id != &m_id) m_id = id;
  Rebind(std::move(store));
}

void MailMessage::Bind(std::span<const uint8_t> id, boost::intrusive_ptr<IMsgStore> store) {
  // Bytes of its own identifier stay as they are.
  if (id.data() != m_id.GetData()) m_id.Init(static_cast<uint32_t>(id.size()), id.data());
  Rebind(std::move(store));
}

// m_message is left as it is; only the read state and the counters that a fetch refills are
// cleared.
void MailMessage::Rebind(boost::intrusive_ptr<IMsgStore> store) {
  m_store = std::move(store);
  m_fetched = false;
  m_mimeParsed = false;
  m_status = 0;
  m_flags = 0;
  m_contentLength = 0;
}

// Without force, a successful earlier fetch returns at once; a failed one leaves m_fetched false,
// so the next getter tries again.
bool MailMessage::FetchDataFromStore(bool force) {
  if (!force && m_fetched) return true;
  if (!m_store) return false;
  // The message is opened once per object and reused by later fetches, body reads and SetUnread.
  if (!m_message && FAILED(m_store->OpenMessage(Id(), &m_message))) return false;
  std::vector<SPropValue> values;
  if (FAILED(m_message->GetProps(kMessageColumns, &values))) return false;
  bool complete = true;
  // The value at index i is taken to belong to kMessageColumns[i], which is what lets kNeededAt
  // mark a missing property at that position as fatal.
  for (size_t i = 0; i < values.size(); ++i) {
    const SPropValue& value = values[i];
    if (value.IsError()) {
      if (i < std::size(kNeededAt) && kNeededAt[i]) complete = false;
      continue;
    }
    switch (value.ulPropTag) {
      case PR_SENDER_NAME: m_sender = TextOf(value); break;
      case PR_SENDER_EMAIL_ADDRESS: {
        // The raw text is kept unescaped for the messaging program's command line, while
        // m_senderAddress gets the escaping below.
        m_senderAddressAsStored = std::get<std::u16string>(value.value);
        m_senderAddress = TextOf(value);
        // Each double quote becomes a backslash and a quote, so a"b reads as a\"b.
        m_senderAddress.findreplace(u"\"", u"\\\"");
        break;
      }
      case PR_SUBJECT: m_subject = TextOf(value); break;
      case PR_MESSAGE_DELIVERY_TIME:
        if (const auto* time = std::get_if<FILETIME>(&value.value)) m_timeReceived = Velora::Services::Time(*time);
        break;
      case PR_CONTENT_LENGTH: m_contentLength = NumberOf(value); break;
      case PR_MESSAGE_SIZE: {
        const uint32_t bytes = NumberOf(value);
        // Rounds up to whole kilobytes of 1000 bytes: 2500 bytes gives 2 + 1 = 3, 1000 gives
        // exactly 1, and 0 gives 0.
        m_sizeKB = bytes / 1000 + (bytes % 1000 != 0 ? 1 : 0);
        break;
      }
      case PR_MESSAGE_CLASS: m_messageClass = TextOf(value); break;
      case PR_MESSAGE_FLAGS: m_flags = NumberOf(value); break;
      case PR_MSG_STATUS: m_status = NumberOf(value); break;
      default: break;
    }
  }
  OutputDebugStringW(
      (u">>>>> MailMessage::FetchDataFromStore - " + ce::Utf8ToUtf16(std::to_string(m_sizeKB)) + u"\r\n").c_str());
  boost::intrusive_ptr<IMAPITable> recipients;
  // A message with no recipients reports MAPI_E_NO_RECIPIENTS, which keeps the result that the
  // properties gave rather than failing the fetch.
  const HRESULT opened = m_message->GetRecipientTable(&recipients);
  bool result = complete;
  if (opened == MAPI_E_NO_RECIPIENTS) {
    result = complete;
  } else if (FAILED(opened)) {
    result = false;
  } else {
    const ULONG columns[] = {PR_RECIPIENT_TYPE, PR_DISPLAY_NAME};
    recipients->SetColumns(columns);
    // Rows are read one at a time until QueryRows returns an empty set; a failed read marks the
    // whole fetch as failed.
    for (;;) {
      SRowSet rows;
      if (FAILED(recipients->QueryRows(1, &rows))) {
        result = false;
        break;
      }
      if (rows.empty()) break;
      const SRow& row = rows.front();
      bool to = false;
      for (const SPropValue& value : row) {
        // The type is found first so the display name in the same row is taken only from a To
        // recipient, whatever the column order.
        if (value.ulPropTag == PR_RECIPIENT_TYPE) to = NumberOf(value) == MAPI_TO;
      }
      for (const SPropValue& value : row) {
        // Each To row overwrites m_receiver, so the last To recipient in the table wins.
        if (to && value.ulPropTag == PR_DISPLAY_NAME) m_receiver = TextOf(value);
      }
    }
  }
  // Only a fully successful fetch is cached; the values read so far stay in the fields either way.
  m_fetched = result;
  return result;
}

MessageType MailMessage::GetMessageType() {
  FetchDataFromStore(false);
  // The class is compared exactly, so a class with another suffix or different case falls through
  // to Other.
  if (m_messageClass == u"IPM.SMStext" || m_messageClass == u"IPM.SMStext.SIM") return MessageType::SMS;
  if (m_messageClass == u"IPM.MMS") return MessageType::MMS;
  if (m_messageClass == u"IPM.Note") return MessageType::Email;
  return MessageType::Other;
}

Velora::string MailMessage::GetSender() {
  FetchDataFromStore(false);
  return m_sender;
}

Velora::string MailMessage::GetSenderAddress() {
  FetchDataFromStore(false);
  return m_senderAddress;
}

void MailMessage::ParseMimeReceiver() {
  // Once only, even when the read fails.
  m_mimeParsed = true;
  boost::intrusive_ptr<IStream> stream;
  if (FAILED(m_message->OpenProperty(PR_CE_MIME_TEXT, &stream))) return;
  std::string bytes;
  uint32_t length = 0;
  if (FAILED(ReadStreamProperty(stream.get(), bytes, length))) return;
  MimeBodyExtractor(&m_receiver, nullptr).Feed(reinterpret_cast<const uint8_t*>(bytes.data()), length);
}

Velora::string MailMessage::GetReceiver() {
  FetchDataFromStore(false);
  // The MIME "to" header replaces the table's receiver only when the status says a MIME source
  // exists and the message was opened by the fetch.
  if ((m_status & MSGSTATUS_HAS_PR_CE_MIME_TEXT) != 0 && !m_mimeParsed && m_message) ParseMimeReceiver();
  return m_receiver;
}

Velora::string MailMessage::GetSubject() {
  FetchDataFromStore(false);
  return m_subject;
}

bool MailMessage::IsBodyPlainText() {
  FetchDataFromStore(false);
  // A MIME source counts as plain text, as does a plain body.
  return (m_status & (MSGSTATUS_HAS_PR_CE_MIME_TEXT | MSGSTATUS_HAS_PR_BODY)) != 0;
}

bool MailMessage::IsBodyHTML() {
  FetchDataFromStore(false);
  return (m_status & MSGSTATUS_HAS_PR_BODY_HTML) != 0;
}

Velora::Services::Time MailMessage::GetTimeReceived() {
  FetchDataFromStore(false);
  return m_timeReceived;
}

uint32_t MailMessage::GetSize() {
  FetchDataFromStore(false);
  return m_contentLength;
}

uint32_t MailMessage::GetFullSize() {
  FetchDataFromStore(false);
  return m_sizeKB;
}

bool MailMessage::GetUnread() {
  FetchDataFromStore(false);
  return (m_flags & MSGFLAG_READ) == 0;
}

// Does nothing on a message that has not yet been opened by a fetch.
void MailMessage::SetUnread(bool unread) {
  if (!m_message) return;
  const ULONG tags[] = {PR_MESSAGE_FLAGS};
  std::vector<SPropValue> values;
  // The flags are read fresh from the store rather than taken from m_flags, which this method
  // leaves unchanged.
  if (FAILED(m_message->GetProps(tags, &values)) || values.size() != 1 || values[0].IsError()) return;
  const uint32_t flags = NumberOf(values[0]);
  // Only MSGFLAG_READ is cleared or set; every other flag bit is written back as read.
  const uint32_t wanted = unread ? flags & ~MSGFLAG_READ : flags | MSGFLAG_READ;
  if (wanted == flags) return;
  const SPropValue written[] = {{PR_MESSAGE_FLAGS, static_cast<LONG>(wanted)}};
  m_message->SetProps(written);
}

Velora::string MailMessage::GetRawAddress(const Velora::string& text) {
  const std::u16string_view view = text.view();
  // The last "<" and ">" are used, so "Desk <a@b>" gives "a@b"; text with no brackets, or with ">"
  // before "<", comes back unchanged.
  const size_t open = view.rfind(u'<');
  const size_t close = view.rfind(u'>');
  if (open == std::u16string_view::npos || close == std::u16string_view::npos || open > close) return text;
  return text.midstr(static_cast<int32_t>(open + 1), static_cast<int32_t>(close - open - 1));
}

}  // namespace Velora::database
