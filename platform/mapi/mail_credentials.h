// The secrets of the e-mail accounts, kept in credentials.db beside
// messages.db and nowhere else: the file is its user's alone (0600), is not
// inside the phone's file system that scripts reach, and its texts are
// never logged. A secret belongs to the store its account made, named by
// the store's entry identifier as messages.db keeps it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace mapi {

std::filesystem::path CredentialsFile();

// Replaces the store's secret; false when the file cannot be written.
bool StoreSecret(std::span<const uint8_t> storeEntry, std::u16string_view secret);
// Whether the store has a secret and it is `text`.
bool SecretIs(std::span<const uint8_t> storeEntry, std::u16string_view text);
// True also when the store had none; false when the file cannot be
// written, with why as the thread's last error.
bool ForgetSecret(std::span<const uint8_t> storeEntry);

}  // namespace mapi
