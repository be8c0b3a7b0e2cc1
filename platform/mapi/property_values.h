// Typed property values of the messaging interface: a tag (type in the low
// 16 bits, identifier above) with the value it carries. A property the object
// lacks comes back as a PT_ERROR value under its own identifier.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ce/types.h"

constexpr ULONG PT_LONG = 0x0003;
constexpr ULONG PT_ERROR = 0x000A;
constexpr ULONG PT_BOOLEAN = 0x000B;
constexpr ULONG PT_SYSTIME = 0x0040;
constexpr ULONG PT_STRING8 = 0x001E;
constexpr ULONG PT_UNICODE = 0x001F;
constexpr ULONG PT_BINARY = 0x0102;

constexpr ULONG PROP_TYPE(ULONG tag) { return tag & 0xFFFFu; }
constexpr ULONG PROP_ID(ULONG tag) { return tag >> 16; }
constexpr ULONG PROP_TAG(ULONG type, ULONG id) { return (id << 16) | type; }

// A column that holds nothing: it keeps the columns after it at their
// positions without the table reading anything for it.
constexpr ULONG PR_NULL = 0x00000000;
constexpr ULONG PR_ENTRYID = 0x0FFF0102;
constexpr ULONG PR_PARENT_ENTRYID = 0x0E090102;
constexpr ULONG PR_DISPLAY_NAME = 0x3001001F;
constexpr ULONG PR_EMAIL_ADDRESS = 0x3003001F;
constexpr ULONG PR_ADDRTYPE = 0x3002001F;
constexpr ULONG PR_RECIPIENT_TYPE = 0x0C150003;
constexpr ULONG PR_SENDER_NAME = 0x0C1A001F;
constexpr ULONG PR_SENDER_EMAIL_ADDRESS = 0x0C1F001F;
constexpr ULONG PR_SUBJECT = 0x0037001F;
constexpr ULONG PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
constexpr ULONG PR_CONTENT_LENGTH = 0x00090003;
constexpr ULONG PR_MESSAGE_SIZE = 0x0E080003;
constexpr ULONG PR_MESSAGE_CLASS = 0x001A001F;
constexpr ULONG PR_MESSAGE_FLAGS = 0x0E070003;
constexpr ULONG PR_MSG_STATUS = 0x0E170003;
constexpr ULONG PR_CONTENT_UNREAD = 0x36030003;
constexpr ULONG PR_IPM_SENTMAIL_ENTRYID = 0x35E40102;
constexpr ULONG PR_IPM_WASTEBASKET_ENTRYID = 0x35E30102;
constexpr ULONG PR_CE_IPM_DRAFTS_ENTRYID = 0x81040102;
constexpr ULONG PR_CE_IPM_OUTBOX_ENTRYID = 0x81060102;
constexpr ULONG PR_CE_TRANSPORT = 0x8117001F;
constexpr ULONG PR_CE_MIME_TEXT = 0x81030102;
constexpr ULONG PR_BODY = 0x1000001E;
constexpr ULONG PR_BODY_HTML = 0x1013001E;

// The properties a message reads for itself, in this order; a store's
// contents tables are read with the same columns.
inline constexpr ULONG kMessageColumns[] = {PR_ENTRYID,
                                            PR_SENDER_NAME,
                                            PR_SENDER_EMAIL_ADDRESS,
                                            PR_SUBJECT,
                                            PR_MESSAGE_DELIVERY_TIME,
                                            PR_CONTENT_LENGTH,
                                            PR_MESSAGE_SIZE,
                                            PR_MESSAGE_CLASS,
                                            PR_MESSAGE_FLAGS,
                                            PR_MSG_STATUS};

constexpr ULONG MAPI_TO = 1;
constexpr ULONG MAPI_CC = 2;
constexpr ULONG MSGFLAG_READ = 0x1;
constexpr ULONG MSGFLAG_UNSENT = 0x8;
constexpr ULONG MSGFLAG_FROMME = 0x20;
// Which body streams a message has, as its status word tells them.
constexpr ULONG MSGSTATUS_HAS_PR_CE_MIME_TEXT = 0x08000000;
constexpr ULONG MSGSTATUS_HAS_PR_BODY = 0x10000000;
constexpr ULONG MSGSTATUS_HAS_PR_BODY_HTML = 0x80000000;

constexpr HRESULT MAPI_E_NOT_FOUND = static_cast<HRESULT>(0x8004010Fu);
constexpr HRESULT MAPI_E_NO_RECIPIENTS = static_cast<HRESULT>(0x80040607u);
constexpr HRESULT MAPI_E_INVALID_ENTRYID = static_cast<HRESULT>(0x80040107u);
constexpr HRESULT MAPI_E_NO_ACCESS = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT MAPI_W_PARTIAL_COMPLETION = static_cast<HRESULT>(0x00040680u);

using EntryId = std::vector<uint8_t>;

struct PropError {
  HRESULT code;
};

struct SPropValue {
  SPropValue() = default;
  template <class V>
  requires(!std::is_same_v<std::decay_t<V>, SPropValue>) SPropValue(ULONG tag, V&& content)
      : ulPropTag(tag), value(std::forward<V>(content)) {}

  ULONG ulPropTag = 0;
  // PT_LONG and PT_BOOLEAN as LONG, PT_SYSTIME as FILETIME, PT_UNICODE as
  // text, PT_BINARY and PT_STRING8 as bytes, PT_ERROR as its code.
  std::variant<LONG, FILETIME, std::u16string, std::vector<uint8_t>, PropError> value;

  static SPropValue Error(ULONG tag, HRESULT code) { return {PROP_TAG(PT_ERROR, PROP_ID(tag)), PropError{code}}; }
  bool IsError() const { return PROP_TYPE(ulPropTag) == PT_ERROR; }
};

using SRow = std::vector<SPropValue>;
using SRowSet = std::vector<SRow>;
