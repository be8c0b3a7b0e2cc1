/*
 * Turns a StoredMessage read from messages.db into the property values callers ask for, one per
 * tag and in their order. HeaderValuesFor tells the reader which stored columns those tags need,
 * and it must stay in step with MessageProps: a value it does not request is left unset and reads
 * as absent or zero. The content length is the first body stream present, else the subject's
 * UTF-16 bytes; the message size adds the sender's name and address. SortColumn gives the SQL a
 * table sorts by, and RecipientRow builds recipient-table rows.
 */
#include "platform/mapi/message_props.h"

#include <algorithm>
#include <optional>

namespace mapi {
namespace {

uint32_t ContentLength(const StoredMessage& message) {
  // The order is MIME, then plain body, then HTML. A stream that is present but empty gives 0
  // without falling through to the next one.
  for (const auto* length : {&message.mimeLength, &message.bodyLength, &message.htmlLength}) {
    if (*length) return **length;
  }
  // With no streams the subject counts at two bytes a character, so a subject "Hi" gives 4.
  return message.subject ? static_cast<uint32_t>(message.subject->size() * sizeof(char16_t)) : 0;
}

uint32_t StatusOf(const StoredMessage& message) {
  uint32_t status = message.status;
  // The HAS bits are added to the stored status from which streams exist, so they never need to be
  // stored.
  if (message.mimeLength) status |= MSGSTATUS_HAS_PR_CE_MIME_TEXT;
  if (message.bodyLength) status |= MSGSTATUS_HAS_PR_BODY;
  if (message.htmlLength) status |= MSGSTATUS_HAS_PR_BODY_HTML;
  return status;
}

// The text moves into the value unless a later tag of `rest` asks for it
// again.
SPropValue TextProp(ULONG tag, std::optional<std::u16string>& text, std::span<const ULONG> rest) {
  if (!text) return SPropValue::Error(tag, MAPI_E_NOT_FOUND);
  // When a later tag repeats this one, the text is copied; the last occurrence moves it. Tags
  // {PR_SUBJECT, PR_SUBJECT} therefore both get the subject.
  if (std::find(rest.begin(), rest.end(), tag) != rest.end()) return {tag, *text};
  return {tag, std::move(*text)};
}

// A stored value above 0x7FFFFFFF comes out as a negative LONG.
SPropValue LongProp(ULONG tag, uint32_t value) { return {tag, static_cast<LONG>(value)}; }

}  // namespace

std::vector<SPropValue> MessageProps(StoredMessage message, const SessionPrefix& prefix, std::span<const ULONG> tags) {
  using Kind = EntryTarget::Kind;
  // Read before any text moves out.
  const uint32_t contentLength = ContentLength(message);
  // The content length plus the sender's texts at two bytes a unit: content 100 with name "Ann"
  // and address "a@b" gives 100 + 6 × 2 = 112.
  const uint32_t size = contentLength + static_cast<uint32_t>(message.senderAddress.value_or(u"").size() +
                                                              message.senderName.value_or(u"").size()) *
                                            sizeof(char16_t);
  std::vector<SPropValue> values;
  values.reserve(tags.size());
  for (auto at = tags.begin(); at != tags.end(); ++at) {
    const ULONG tag = *at;
    // The tags still to come, which TextProp checks before it moves a text out.
    const std::span<const ULONG> rest(at + 1, tags.end());
    switch (tag) {
      case PR_ENTRYID:
        values.emplace_back(tag, MakeEntryId(prefix, {Kind::Message, message.store, message.folder, message.id}));
        break;
      case PR_PARENT_ENTRYID:
        // The folder's identifier carries message number 0.
        values.emplace_back(tag, MakeEntryId(prefix, {Kind::Folder, message.store, message.folder, 0}));
        break;
      case PR_SENDER_NAME: values.push_back(TextProp(tag, message.senderName, rest)); break;
      case PR_SENDER_EMAIL_ADDRESS: values.push_back(TextProp(tag, message.senderAddress, rest)); break;
      case PR_SUBJECT: values.push_back(TextProp(tag, message.subject, rest)); break;
      case PR_MESSAGE_CLASS: values.push_back(TextProp(tag, message.messageClass, rest)); break;
      case PR_MESSAGE_DELIVERY_TIME:
        if (message.deliveryTime) {
          values.emplace_back(tag, *message.deliveryTime);
        } else {
          values.push_back(SPropValue::Error(tag, MAPI_E_NOT_FOUND));
        }
        break;
      case PR_CONTENT_LENGTH: values.push_back(LongProp(tag, contentLength)); break;
      case PR_MESSAGE_SIZE: values.push_back(LongProp(tag, size)); break;
      case PR_MESSAGE_FLAGS: values.push_back(LongProp(tag, message.flags)); break;
      case PR_MSG_STATUS: values.push_back(LongProp(tag, StatusOf(message))); break;
      // Body stream tags fall here too; those are read through OpenProperty, not GetProps.
      default: values.push_back(SPropValue::Error(tag, MAPI_E_NOT_FOUND));
    }
  }
  return values;
}

HeaderValues HeaderValuesFor(std::span<const ULONG> tags) {
  using enum HeaderValue;
  // The lengths fall back on the subject, and the size adds the sender's.
  const HeaderValues contentLength = With(StreamLengths) | With(Subject);
  HeaderValues values;
  for (const ULONG tag : tags) {
    switch (tag) {
      case PR_SENDER_NAME: values |= With(SenderName); break;
      case PR_SENDER_EMAIL_ADDRESS: values |= With(SenderAddress); break;
      case PR_SUBJECT: values |= With(Subject); break;
      case PR_MESSAGE_CLASS: values |= With(Class); break;
      case PR_MESSAGE_DELIVERY_TIME: values |= With(DeliveryTime); break;
      case PR_CONTENT_LENGTH: values |= contentLength; break;
      case PR_MESSAGE_SIZE: values |= contentLength | With(SenderName) | With(SenderAddress); break;
      case PR_MESSAGE_FLAGS: values |= With(Flags); break;
      // StatusOf needs the stream lengths for the HAS bits.
      case PR_MSG_STATUS: values |= With(Status) | With(StreamLengths); break;
      // The entry identifiers need only id, store and folder, which HeaderColumns always selects.
      default: break;
    }
  }
  return values;
}

// The returned text is pasted into ORDER BY by ForEachFolderHeader, so it is only ever one of
// these constants.
std::string_view SortColumn(ULONG tag) {
  switch (tag) {
    case PR_MESSAGE_DELIVERY_TIME: return "delivery_time";
    case PR_SENDER_NAME: return "sender_name";
    case PR_EMAIL_ADDRESS:
    case PR_SENDER_EMAIL_ADDRESS: return "sender_address";
    case PR_SUBJECT: return "subject";
    // This mirrors ContentLength in SQL, so sorting by length agrees with the PR_CONTENT_LENGTH
    // values handed out.
    case PR_CONTENT_LENGTH: return "COALESCE(length(mime), length(body), length(html), 2 * length(subject), 0)";
    // The empty view leaves the folder ordered by id alone.
    default: return {};
  }
}

// Values come in the order of `tags`, with a not-found error for any tag a recipient has no column
// for.
SRow RecipientRow(const StoredRecipient& recipient, std::span<const ULONG> tags) {
  SRow row;
  for (const ULONG tag : tags) {
    switch (tag) {
      case PR_RECIPIENT_TYPE: row.push_back(LongProp(tag, recipient.type)); break;
      case PR_DISPLAY_NAME: row.emplace_back(tag, recipient.name); break;
      case PR_EMAIL_ADDRESS: row.emplace_back(tag, recipient.address); break;
      case PR_ADDRTYPE: row.emplace_back(tag, recipient.addressType); break;
      default: row.push_back(SPropValue::Error(tag, MAPI_E_NOT_FOUND));
    }
  }
  return row;
}

}  // namespace mapi
