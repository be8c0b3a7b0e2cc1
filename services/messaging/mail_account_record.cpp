/*
 * Reads, writes and migrates the record of created accounts, one string value per provider under
 * the current user's registry key, through the ce registry helpers.
 */
#include "services/messaging/mail_account_record.h"

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"

namespace Velora::database {

Velora::string ReadMailAccountRecord(const MailProviderSettings& provider) {
  std::u16string name;
  // Any failed read, such as a missing value, gives an empty name.
  if (FAILED(ce::RegistryReadString(HKEY_CURRENT_USER, kMailAccountRecordKey, provider.recordName, &name))) {
    name.clear();
  }
  return Velora::string(name.data(), static_cast<int32_t>(name.size()));
}

void WriteMailAccountRecord(const MailProviderSettings& provider, const Velora::string& name) {
  RegistrySetString(HKEY_CURRENT_USER, kMailAccountRecordKey, provider.recordName, std::u16string(name.view()).c_str());
}

void MoveEarlierMailAccountRecord() {
  HKEY earlier = nullptr;
  // The old key is opened only to see whether it exists; without it there is nothing to move.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kEarlierMailAccountRecordKey, 0, KEY_READ, &earlier) != ERROR_SUCCESS) return;
  RegCloseKey(earlier);
  bool moved = true;
  for (const std::u16string& value : ce::RegistryValueNames(HKEY_CURRENT_USER, kEarlierMailAccountRecordKey)) {
    std::u16string kept;
    // A value the new key already holds wins, and the old one goes with the old key.
    if (SUCCEEDED(ce::RegistryReadString(HKEY_CURRENT_USER, kMailAccountRecordKey, value.c_str(), &kept))) continue;
    std::u16string name;
    // Only the program wrote there, and only names; anything else is no record.
    if (FAILED(ce::RegistryReadString(HKEY_CURRENT_USER, kEarlierMailAccountRecordKey, value.c_str(), &name))) {
      continue;
    }
    // The write comes before && so every later value is still tried after one failure.
    moved =
        SUCCEEDED(RegistrySetString(HKEY_CURRENT_USER, kMailAccountRecordKey, value.c_str(), name.c_str())) && moved;
  }
  if (moved) RegDeleteKeyW(HKEY_CURRENT_USER, kEarlierMailAccountRecordKey);
}

}  // namespace Velora::database
