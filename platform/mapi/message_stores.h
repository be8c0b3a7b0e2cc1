// The device's message stores (an e-mail account, the SMS store...), kept in
// messages.db on the device root so that the shell, the device tool and
// other processes see the same phone. A store has a display name, unique as
// written (case counts: "SMS" and "sms" are two stores), an identifier made
// when it is added, the e-mail address of its account (empty for SMS) and
// the name of its transport.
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
  // The transport, 0x8117001F: as the store was added with it, else "SMS"
  // for the store "SMS" and "ActiveSync" for any other.
  std::u16string transport;
  int64_t row = 0;  // its row in messages.db, which entry identifiers name
};

enum class StoreChange { kDone, kAlreadyThere, kNotThere, kFailed };

// An empty transport leaves it to the default above. kFailed leaves the
// reason as the thread's last error (ERROR_DISK_FULL ...).
StoreChange AddMessageStore(const std::u16string& displayName, const std::u16string& address = {},
                            const std::u16string& transport = {});
// Removes its messages with it, and the settings and secret of the e-mail
// account that made it. kFailed leaves the reason as the thread's last error
// (ERROR_WRITE_PROTECT ...).
StoreChange RemoveMessageStore(const std::u16string& displayName);

// In the order they were added; nullopt when messages.db cannot be read,
// with why as the thread's last error.
std::optional<std::vector<MessageStoreRow>> ReadMessageStores();

}  // namespace mapi
