// The outside MMS client's database library as its callers see it: an object
// made for an operation (or kept), whose ReadAllMessage hands out a chain of
// fixed-size records that the object owns. A record's texts fill their fields
// as the client stores them: a text as long as its field, or longer, has no
// terminator, so a reader must stop at the field's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ce/types.h"

namespace mms {

// Field sizes in characters.
inline constexpr size_t kKeyChars = 24;
inline constexpr size_t kAddressChars = 660;
inline constexpr size_t kContentChars = 256;
inline constexpr size_t kNameChars = 256;

struct MessageRecord {
  char16_t key[kKeyChars];
  char16_t senderAddress[kAddressChars];
  char16_t content[kContentChars];
  char16_t senderName[kNameChars];
  FILETIME receiveTime;  // UTC
  int32_t type;
};

struct MessageNode {
  MessageRecord* record;
  MessageNode* next;
};

// The text of a field: up to its first terminator, or all of it when it has none.
template <size_t N>
std::u16string_view FieldText(const char16_t (&field)[N]) {
  const std::u16string_view whole(field, N);
  return whole.substr(0, whole.find(u'\0'));
}

// The message kind every caller passes; the client knows no other.
inline constexpr int kAllMessages = 0;

class ClientDatabase {
 public:
  ClientDatabase() = default;
  ClientDatabase(const ClientDatabase&) = delete;
  ClientDatabase& operator=(const ClientDatabase&) = delete;

  // The messages newest first, as a chain that lives until the next read or
  // the object's end; an empty chain and count 0 when there are none. 0, or
  // -1 when the database cannot be read (then the chain is empty too).
  int ReadAllMessage(int kind, MessageNode** first, int* count);
  // Shows the message in the client: its program (client_program.h) started
  // with "-open" and the key. 0, or -1 when no message has that key or the
  // program cannot be started.
  int OpenMessageByKey(int kind, const char16_t* key);
  // Deletes every message of that key and sets the deletion flag. 0, or -1
  // when none was deleted.
  int DeleteMessage(int kind, const char16_t* key);

 private:
  std::vector<MessageRecord> records_;
  std::vector<MessageNode> nodes_;
};

}  // namespace mms
