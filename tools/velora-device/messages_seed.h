// The messages of a sample device: a readable text file that `init` imports
// (see seed_blocks.h). "[store]" blocks name the message stores ("name", and
// "address" for an e-mail account); "[message]" blocks give a message of a
// store: "store", "folder" (Inbox when left out), "class", "sender",
// "address", "to", "subject", "time" (YYYY-MM-DDTHH:MM:SSZ), "read" (true or
// false) and its body as "text", "html" or "mime", each a text whose line
// breaks, tabs and backslashes are written \n (or \r), \t and \\.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mapi/entry_ids.h"
#include "platform/mapi/message_writes.h"

namespace velora::device {

struct SeedStore {
  std::u16string name;
  std::u16string address;
};

struct SeedMessage {
  std::u16string store;
  mapi::Folder folder = mapi::Folder::Inbox;
  mapi::ArrivingMessage message;
};

struct MessagesSeed {
  std::vector<SeedStore> stores;
  std::vector<SeedMessage> messages;
};

// nullopt, with the line number in the message, when a line or value is wrong.
std::optional<MessagesSeed> ParseMessagesSeed(std::string_view text, std::string* error);

// Adds the stores, then the messages, to messages.db of the device root in
// force.
bool ApplyMessagesSeed(const MessagesSeed& seed, std::string* error);

}  // namespace velora::device
