/*
 * Keeps the MMS client's messages as an in-memory list of TBtbMsgItem, identified by Key, and
 * fires a collection event for each change so that bound lists follow. Reload resets the client's
 * deletion flag, clears the list and refills it from the client's database, up to kMostMessages.
 * Every mutating method asserts it runs on the UI thread. The constructor binds registry values
 * for the unread SMS and MMS counts and for the client's deletion flag.
 */
#include "services/messaging/btb_msg_query_result.h"

#include <algorithm>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/velora_assert.h"
#include "platform/mms/client_database.h"
#include "platform/mms/mms_store.h"

namespace Velora::database {
namespace {

std::shared_ptr<RegistryKey> MachineKey(const char16_t* subKey) {
  return std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, Velora::string(subKey));
}

Velora::string Text(std::u16string_view text) { return Velora::string(text.data(), static_cast<int32_t>(text.size())); }

// Copies each text field out of the record into Velora strings, and converts the receive time into
// a Time.
TBtbMsgItem ItemOf(const mms::MessageRecord& record) {
  TBtbMsgItem item;
  item.Key = Text(mms::FieldText(record.key));
  item.m_senderAddress = Text(mms::FieldText(record.senderAddress));
  const std::u16string_view name = mms::FieldText(record.senderName);
  item.Sender = name.empty() ? item.m_senderAddress : Text(name);
  item.Content = Text(mms::FieldText(record.content));
  item.RecvTime = Velora::Services::Time(record.receiveTime);
  item.Type = record.type;
  return item;
}

}  // namespace

TBtbMsgQueryResult::TBtbMsgQueryResult()
    : m_valSms(MachineKey(u"System\\State\\Messages\\SMS\\Unread"), Velora::string(u"Count")),
      m_valMms(MachineKey(u"System\\State\\Messages\\MMS\\Unread"), Velora::string(u"Count")),
      m_valMsgDeleted(MachineKey(mms::kClientKey), Velora::string(mms::kDeletionFlag)) {}

// A linear search comparing string views; the first item with that key wins.
std::optional<size_t> TBtbMsgQueryResult::PositionOf(const Velora::string& key) const {
  const auto found =
      std::ranges::find_if(m_items, [&](const TBtbMsgItem& item) { return item.Key.view() == key.view(); });
  if (found == m_items.end()) return std::nullopt;
  return static_cast<size_t>(found - m_items.begin());
}

// A known key is overwritten in place and reported as one replaced row; a new key is appended.
// With three items, a new key lands at position 3 and 3 is returned.
int TBtbMsgQueryResult::AddItem(const Velora::string& key, const TBtbMsgItem& item) {
  VELORA_ASSERT(OnUiThread());
  if (const auto position = PositionOf(key)) {
    m_items[*position] = item;
    ItemsReplaced.Fire(static_cast<uint32_t>(*position), 1u);
    return static_cast<int>(*position);
  }
  m_items.push_back(item);
  const auto position = static_cast<uint32_t>(m_items.size() - 1);
  ItemsAdded.Fire(position, 1u);
  return static_cast<int>(position);
}

void TBtbMsgQueryResult::DeleteItem(const Velora::string& key) {
  VELORA_ASSERT(OnUiThread());
  const auto position = PositionOf(key);
  if (!position) return;
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(*position));
  ItemsRemoved.Fire(static_cast<uint32_t>(*position), 1u);
}

void TBtbMsgQueryResult::DeleteItems(const std::vector<Velora::string>& keys) {
  VELORA_ASSERT(OnUiThread());
  std::vector<size_t> positions;
  for (const Velora::string& key : keys) {
    if (const auto position = PositionOf(key)) positions.push_back(*position);
  }
  // From the end, so that every position still names its item when it goes.
  std::ranges::sort(positions, std::greater<>());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (const size_t position : positions) {
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
    ItemsRemoved.Fire(static_cast<uint32_t>(position), 1u);
  }
}

void TBtbMsgQueryResult::MoveItem(const Velora::string& key, int newPosition) {
  VELORA_ASSERT(OnUiThread());
  // Returns without change when there are fewer than two items or newPosition is past the end. A
  // negative newPosition is clamped to 0 below.
  if (m_items.size() <= 1 || (newPosition >= 0 && static_cast<size_t>(newPosition) >= m_items.size())) return;
  const auto from = PositionOf(key);
  if (!from) return;
  const size_t to = static_cast<size_t>(std::max(newPosition, 0));
  TBtbMsgItem item = std::move(m_items[*from]);
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(*from));
  // The target index counts in the list after the item's removal. With five items, moving position
  // 1 to 3 leaves it at index 3 of the final list.
  m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(to), std::move(item));
  ItemsMoved.Fire(static_cast<uint32_t>(*from), static_cast<uint32_t>(to), 1u);
}

bool TBtbMsgQueryResult::IsNewItem(const Velora::string& key) const { return !PositionOf(key); }

int TBtbMsgQueryResult::Reload(int step, int index) {
  VELORA_ASSERT(OnUiThread());
  // The flag is cleared before reading; a failure is only logged and the reload goes on.
  if (FAILED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, mms::kClientKey, mms::kDeletionFlag, 0))) {
    OutputDebugStringW(u"[Velora][BTBMsg] Failed to reset BTB delete flag.\r\n");
  }
  // A list shown in an engine list must learn that its rows are gone before
  // rows are added again at the same positions.
  if (!m_items.empty()) {
    m_items.clear();
    CollectionReset.Fire();
  }
  mms::ClientDatabase client;
  mms::MessageNode* node = nullptr;
  int count = 0;
  client.ReadAllMessage(mms::kAllMessages, &node, &count);
  // Stops at the end of the client's list or after min(count, kMostMessages) messages, whichever
  // comes first.
  for (int taken = 0; node != nullptr && taken < std::min(count, kMostMessages); ++taken, node = node->next) {
    const TBtbMsgItem item = ItemOf(*node->record);
    Velora::string line;
    line.format(u"[Velora][Messaging] Sender Name = %s\r\n", Text(mms::FieldText(node->record->senderName)));
    OutputDebugStringW(line.c_str());
    // Adding by key means a key the client lists twice keeps one row, holding the later record.
    AddItem(item.Key, item);
  }
  // Returns -1 for an empty list and 0 for index -1. Any index at or past the last position yields
  // the last position, including negative values other than -1, which wrap to large unsigned
  // values. Otherwise it returns index + 1 when step is positive and index when it is not. With 5
  // items: index 2, step 1 gives 3; index 4 gives 4.
  const auto n = static_cast<uint32_t>(m_items.size());
  if (n == 0) return -1;
  const auto at = static_cast<uint32_t>(index);
  if (index == -1) return 0;
  if (at >= n - 1) return static_cast<int>(n - 1);
  return step > 0 ? index + 1 : index;
}

}  // namespace Velora::database
