// The MMS inbox as a collection of TBtbMsgItem values, read from the outside
// MMS client's database (newest first, at most 25), with the three watched
// registry values that tell scripts when to reload: the unread SMS and MMS
// counts and the client's deletion flag. Items are told apart by Key, exactly.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/lists/simple_collection.h"
#include "services/machine_status/registryvalue.h"
#include "services/messaging/btb_msg_item.h"

namespace Velora::database {

class TBtbMsgQueryResult : public Velora::SimpleCollection<TBtbMsgItem> {
 public:
  using WatchedCount = Velora::Services::RegistryValue<unsigned int>;

  // At most this many of the client's messages are shown.
  static constexpr int kMostMessages = 25;

  TBtbMsgQueryResult();

  // Appends a copy when no item has the key (ItemsAdded), else replaces that
  // item by it (ItemsReplaced); answers the item's position.
  int AddItem(const Velora::string& key, const TBtbMsgItem& item);
  void DeleteItem(const Velora::string& key);
  // Removes the items of the keys present, highest position first, each
  // with its own ItemsRemoved; a key given twice is removed once.
  void DeleteItems(const std::vector<Velora::string>& keys);
  // Moves the item of the key to the position (a negative one counts as 0)
  // when the list has more than one item and the position is below the count.
  void MoveItem(const Velora::string& key, int newPosition);
  bool IsNewItem(const Velora::string& key) const;

  // Clears the client's deletion flag, reads the client's messages again and
  // answers the index a list should show: -1 when there are none, 0 for the
  // index -1, else the index (stepped on by one when step is above 0) kept
  // below the count. A list that held items is told CollectionReset before
  // the new items are added one by one.
  int Reload(int step, int index);

  WatchedCount m_valSms;
  WatchedCount m_valMms;
  WatchedCount m_valMsgDeleted;

 private:
  std::optional<size_t> PositionOf(const Velora::string& key) const;
};

}  // namespace Velora::database
