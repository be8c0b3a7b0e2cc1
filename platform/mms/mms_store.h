// The outside MMS client's message database: mms.db on the device root
// (SQLite, WAL; made when missing), read and changed by the client's library
// (client_database.h) in the shell and by velora-device in its own process.
// Keys are the client's own and are not unique: a second message under a key
// the database already holds is kept beside the first, as the client's
// database may hold it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ce/types.h"

namespace mms {

// The client's own registry key (HKLM) and its deletion flag there: 1 after
// the client deleted a message, until whoever shows the inbox has reloaded
// and written 0. The key is the client's interface: any program that deletes
// as the client does writes it.
inline constexpr char16_t kClientKey[] = u"Software\\BTBApps\\MMSC";
inline constexpr char16_t kDeletionFlag[] = u"DeleteMessage";

struct StoredMms {
  std::u16string key;
  std::u16string senderAddress;
  std::u16string content;
  std::u16string senderName;
  FILETIME receiveTime = 0;  // UTC
  int32_t type = 0;
};

std::filesystem::path MmsFile();

// False when the database cannot be opened or written, with why as the
// thread's last error (ERROR_DISK_FULL, ERROR_WRITE_PROTECT ...).
bool AddMms(const StoredMms& message);
// Every message, newest first (later additions first among equal times),
// read as stored also on a full disk; nullopt when the database cannot be
// read, with why as the thread's last error.
std::optional<std::vector<StoredMms>> ReadAllMms();
// Removes every message under the key and, when there was one, sets the
// deletion flag under HKLM. The number removed; nullopt when the database
// cannot be written, with why as the thread's last error.
std::optional<int> DeleteMms(std::u16string_view key);

}  // namespace mms
