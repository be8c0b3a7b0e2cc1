// The device's message stores (an e-mail account, the SMS store...), kept in
// messages.db on the device root so that the shell, the device tool and
// other processes see the same phone. A store has a display name, unique as
// written (case counts: "SMS" and "sms" are two stores), an identifier made
// when it is added, and the e-mail address of its account (empty for SMS).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mapi {

struct MessageStoreRow {
  std::u16string displayName;
  std::vector<uint8_t> entryId;
  std::u16string address;
  // The transport, 0x8117001F: "SMS" for the SMS store, "ActiveSync" for an
  // e-mail account.
  std::u16string transport;
  int64_t row = 0;  // its row in messages.db, which entry identifiers name
};

enum class StoreChange { kDone, kAlreadyThere, kNotThere, kFailed };

StoreChange AddMessageStore(const std::u16string& displayName, const std::u16string& address = {});
// Removes its messages with it.
StoreChange RemoveMessageStore(const std::u16string& displayName);

// In the order they were added; nullopt when messages.db cannot be read.
std::optional<std::vector<MessageStoreRow>> ReadMessageStores();

}  // namespace mapi
