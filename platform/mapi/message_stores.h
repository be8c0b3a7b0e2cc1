// The device's message stores (an e-mail account, the SMS store...), kept in
// messages.db on the device root so that the shell, the device tool and
// other processes see the same phone. A store has a display name, unique as
// written (case counts: "SMS" and "sms" are two stores), and an entry
// identifier made when it is added.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mapi {

struct MessageStoreRow {
  std::u16string displayName;
  std::vector<uint8_t> entryId;
};

enum class StoreChange { kDone, kAlreadyThere, kNotThere, kFailed };

StoreChange AddMessageStore(const std::u16string& displayName);
StoreChange RemoveMessageStore(const std::u16string& displayName);

// In the order they were added; nullopt when messages.db cannot be read.
std::optional<std::vector<MessageStoreRow>> ReadMessageStores();

}  // namespace mapi
