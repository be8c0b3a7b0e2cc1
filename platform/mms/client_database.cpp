/*
 * Serves the outside client's database calls from mms.db. ReadAllMessage turns each stored message
 * into a fixed-size record and links the records into a chain, while opening and deleting look
 * messages up by key.
 */
#include "platform/mms/client_database.h"

#include <algorithm>
#include <string>

#include "platform/mms/client_program.h"
#include "platform/mms/mms_store.h"

namespace mms {
namespace {

// Copies as much of the text as the field holds; a terminator follows only
// when there is room for it, as the client's records have it.
template <size_t N>
void Fill(char16_t (&field)[N], const std::u16string& text) {
  // The zero fill supplies the terminator when the text is shorter. A 5-character key leaves 19
  // zeros in the 24-character field, while a 30-character key fills all 24 with none.
  std::fill(std::begin(field), std::end(field), u'\0');
  std::copy_n(text.begin(), std::min(text.size(), N), field);
}

MessageRecord RecordOf(const StoredMms& message) {
  MessageRecord record{};
  Fill(record.key, message.key);
  Fill(record.senderAddress, message.senderAddress);
  Fill(record.content, message.content);
  Fill(record.senderName, message.senderName);
  record.receiveTime = message.receiveTime;
  record.type = message.type;
  return record;
}

bool Exists(std::u16string_view key) {
  const auto messages = ReadAllMms();
  return messages && std::ranges::any_of(*messages, [&](const StoredMms& m) { return m.key == key; });
}

}  // namespace

int ClientDatabase::ReadAllMessage(int, MessageNode** first, int* count) {
  // Clearing first ends the chain handed out by the previous read.
  nodes_.clear();
  records_.clear();
  const auto messages = ReadAllMms();
  if (messages) {
    records_.reserve(messages->size());
    for (const StoredMms& message : *messages) records_.push_back(RecordOf(message));
    nodes_.resize(records_.size());
    for (size_t i = 0; i < records_.size(); ++i) {
      // Pointers are taken only after records_ and nodes_ have their final sizes, so neither
      // vector reallocates under them. The last node's next is null.
      nodes_[i] = MessageNode{&records_[i], i + 1 < records_.size() ? &nodes_[i + 1] : nullptr};
    }
  }
  *first = nodes_.empty() ? nullptr : &nodes_.front();
  *count = static_cast<int>(nodes_.size());
  return messages ? 0 : -1;
}

int ClientDatabase::OpenMessageByKey(int, const char16_t* key) {
  if (key == nullptr || !Exists(key)) return -1;
  const std::u16string arguments[] = {u"-open", key};
  return StartClient(arguments) ? 0 : -1;
}

int ClientDatabase::DeleteMessage(int, const char16_t* key) {
  if (key == nullptr) return -1;
  const auto removed = DeleteMms(key);
  return removed && *removed > 0 ? 0 : -1;
}

}  // namespace mms
