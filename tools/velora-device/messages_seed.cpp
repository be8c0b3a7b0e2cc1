/*
 * Reads seed text made of store and message blocks, and applies it to the phone's message stores.
 * Every field value is unescaped before use. A bad escape, an unknown field or an unacceptable
 * value stops the parse with an error naming the block kind, its line and the field. Applying adds
 * all stores first, then reads the store list once and delivers each message to the folder of the
 * store it names by exact display name. Applying stops at the first failure.
 */
#include "tools/velora-device/messages_seed.h"

#include <cstdio>

#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/ce/time/clock.h"
#include "platform/mapi/message_stores.h"
#include "tools/velora-device/command_errors.h"
#include "tools/velora-device/seed_blocks.h"

namespace velora::device {
namespace {

// The text with its \n, \r, \t and \\ escapes read; nullopt for any other
// backslash.
std::optional<std::string> Unescaped(std::string_view text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      plain += text[i];
      continue;
    }
    // A backslash at the very end has nothing to escape and is refused. For example, "a\\tb"
    // becomes "a", a tab, then "b", while "a\\x" is refused.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case 'n': plain += '\n'; break;
      case 'r': plain += '\r'; break;
      case 't': plain += '\t'; break;
      case '\\': plain += '\\'; break;
      default: return std::nullopt;
    }
  }
  return plain;
}

std::optional<FILETIME> ParseTime(const std::string& text) {
  SYSTEMTIME time{};
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char end = 0;
  // Only the exact form YYYY-MM-DDTHH:MM:SSZ of 20 characters is accepted. The size check refuses
  // "2024-3-10T12:00:00Z" (19 characters), which sscanf would accept, and also any text after the
  // Z.
  if (std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u%c", &year, &month, &day, &hour, &minute, &second, &end) != 7 ||
      end != 'Z' || text.size() != 20) {
    return std::nullopt;
  }
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  FILETIME fileTime = 0;
  // Values sscanf accepts but the system calendar does not, such as month 13, are refused here.
  if (!SystemTimeToFileTime(&time, &fileTime)) return std::nullopt;
  return fileTime;
}

// One field into the message; false when the field or its value is wrong.
bool TakeMessageField(const std::string& field, const std::string& plain, SeedMessage* seed) {
  // The UTF-8 form is kept for the checks on time, read and body fields, and the UTF-16 form is
  // used for properties.
  const std::u16string text = ce::Utf8ToUtf16(plain);
  mapi::ArrivingMessage& message = seed->message;
  if (field == "store") {
    seed->store = text;
  } else if (field == "folder") {
    const auto folder = mapi::FolderNamed(text);
    if (!folder) return false;
    seed->folder = *folder;
  } else if (field == "class") {
    message.props.emplace_back(PR_MESSAGE_CLASS, text);
  } else if (field == "sender") {
    message.props.emplace_back(PR_SENDER_NAME, text);
  } else if (field == "address") {
    message.props.emplace_back(PR_SENDER_EMAIL_ADDRESS, text);
  } else if (field == "subject") {
    message.props.emplace_back(PR_SUBJECT, text);
  } else if (field == "to") {
    // Each "to" adds one more recipient, using the same text as both display name and address.
    message.recipients.push_back({SPropValue(PR_RECIPIENT_TYPE, LONG{MAPI_TO}),
                                  SPropValue(PR_DISPLAY_NAME, text),
                                  SPropValue(PR_EMAIL_ADDRESS, text)});
  } else if (field == "time") {
    const auto time = ParseTime(plain);
    if (!time) return false;
    message.props.emplace_back(PR_MESSAGE_DELIVERY_TIME, *time);
  } else if (field == "read") {
    if (plain != "true" && plain != "false") return false;
    // read true stores MSGFLAG_READ; read false stores flags of 0, which is unread.
    message.props.emplace_back(PR_MESSAGE_FLAGS, LONG{plain == "true" ? static_cast<LONG>(MSGFLAG_READ) : 0});
  } else if (field == "text" || field == "html" || field == "mime") {
    const ULONG tag = field == "text" ? PR_BODY : field == "html" ? PR_BODY_HTML : PR_CE_MIME_TEXT;
    // Bodies are raw bytes keyed by property, so a repeated text, html or mime field replaces the
    // earlier one.
    message.streams[tag] = std::vector<uint8_t>(plain.begin(), plain.end());
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<MessagesSeed> ParseMessagesSeed(std::string_view text, std::string* error) {
  // Only store and message blocks are accepted by the block parser.
  const auto blocks = ParseSeedBlocks(text, {"store", "message"}, error);
  if (!blocks) return std::nullopt;
  MessagesSeed seed;
  for (const SeedBlock& block : *blocks) {
    SeedStore store;
    SeedMessage message;
    for (const auto& [field, value] : block.fields) {
      // The value is unescaped before the field is checked, so a bad escape is also reported as a
      // wrong field.
      const auto plain = Unescaped(value);
      bool taken = plain.has_value();
      if (taken && block.kind == "store") {
        if (field == "name") {
          store.name = ce::Utf8ToUtf16(*plain);
        } else if (field == "address") {
          store.address = ce::Utf8ToUtf16(*plain);
        } else {
          taken = false;
        }
      } else if (taken) {
        taken = TakeMessageField(field, *plain, &message);
      }
      if (!taken) {
        *error = "the " + block.kind + " of line " + std::to_string(block.line) + ": wrong " + field;
        return std::nullopt;
      }
    }
    // A store block needs a name, and a message block needs a store field; the store's address may
    // be empty.
    const bool named = block.kind == "store" ? !store.name.empty() : !message.store.empty();
    if (!named) {
      *error = "the " + block.kind + " of line " + std::to_string(block.line) + " names no store";
      return std::nullopt;
    }
    if (block.kind == "store") {
      seed.stores.push_back(std::move(store));
    } else {
      seed.messages.push_back(std::move(message));
    }
  }
  return seed;
}

bool ApplyMessagesSeed(const MessagesSeed& seed, std::string* error) {
  for (const SeedStore& store : seed.stores) {
    // The error is cleared before each call, so the reason reported belongs to that store.
    SetLastError(ERROR_SUCCESS);
    if (mapi::AddMessageStore(store.name, store.address) != mapi::StoreChange::kDone) {
      *error = "cannot add the message store " + ce::Utf16ToUtf8(store.name) + ErrorReason(GetLastError());
      return false;
    }
  }
  // The list is read only after the seed's own stores are added, so messages can target stores
  // created by the same seed.
  const auto stores = mapi::ReadMessageStores();
  if (!stores) {
    *error = "cannot read the message stores";
    return false;
  }
  for (const SeedMessage& message : seed.messages) {
    const auto store = std::find_if(stores->begin(), stores->end(), [&](const mapi::MessageStoreRow& row) {
      return row.displayName == message.store;
    });
    SetLastError(ERROR_SUCCESS);
    // A message naming no existing store fails here as well, with whatever last error is set.
    if (store == stores->end() || !mapi::DeliverMessage(store->row, message.folder, message.message)) {
      *error = "cannot add a message to " + ce::Utf16ToUtf8(message.store) + ErrorReason(GetLastError());
      return false;
    }
  }
  return true;
}

}  // namespace velora::device
