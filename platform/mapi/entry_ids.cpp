/*
 * Packs a session prefix and a store, folder and message into a fixed 22-byte identifier, and
 * reads it back. Numbers are written big-endian, so the layout does not depend on the host.
 * ReadEntryId does not compare the prefix, so it accepts identifiers from any session.
 */
#include "platform/mapi/entry_ids.h"

#include <algorithm>
#include <array>
#include <random>

namespace mapi {
namespace {

constexpr size_t kPrefixSize = 4;
// Prefix, kind byte, store number, folder byte, message number: 4 + 1 + 8 + 1 + 8 = 22 bytes.
constexpr size_t kIdSize = kPrefixSize + 1 + 8 + 1 + 8;
constexpr const char16_t* kFolderNames[kFolderCount] = {
    u"Inbox", u"Outbox", u"Drafts", u"Sent Items", u"Deleted Items"};

uint8_t* PutNumber(uint8_t* at, int64_t value) {
  // Most significant byte first: 258 is written as six zero bytes, then 01 and 02.
  for (int shift = 56; shift >= 0; shift -= 8) *at++ = static_cast<uint8_t>(static_cast<uint64_t>(value) >> shift);
  return at;
}

int64_t GetNumber(std::span<const uint8_t> bytes) {
  uint64_t value = 0;
  for (const uint8_t byte : bytes.first(8)) value = (value << 8) | byte;
  return static_cast<int64_t>(value);
}

}  // namespace

SessionPrefix NewSessionPrefix() {
  std::random_device random;
  const uint32_t value = random();
  return {static_cast<uint8_t>(value >> 24),
          static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

EntryId MakeEntryId(const SessionPrefix& prefix, const EntryTarget& target) {
  // Made in place and copied once: a folder read makes one for every row.
  std::array<uint8_t, kIdSize> bytes;
  uint8_t* at = std::copy(prefix.begin(), prefix.end(), bytes.begin());
  *at++ = static_cast<uint8_t>(target.kind);
  at = PutNumber(at, target.store);
  *at++ = target.kind == EntryTarget::Kind::Store ? 0 : static_cast<uint8_t>(target.folder);
  PutNumber(at, target.kind == EntryTarget::Kind::Message ? target.message : 0);
  return EntryId(bytes.begin(), bytes.end());
}

std::optional<EntryTarget> ReadEntryId(std::span<const uint8_t> id) {
  if (id.size() != kIdSize) return std::nullopt;
  EntryTarget target{};
  const uint8_t kind = id[kPrefixSize];
  if (kind != 'S' && kind != 'F' && kind != 'M') return std::nullopt;
  target.kind = static_cast<EntryTarget::Kind>(kind);
  target.store = GetNumber(id.subspan(kPrefixSize + 1));
  const uint8_t folder = id[kPrefixSize + 9];
  if (target.kind != EntryTarget::Kind::Store) {
    // Only folder and message identifiers need a folder byte from 1 to 5; a store target's folder
    // field stays Inbox.
    if (folder < 1 || folder > kFolderCount) return std::nullopt;
    target.folder = static_cast<Folder>(folder);
  }
  target.message = GetNumber(id.subspan(kPrefixSize + 10));
  return target;
}

// Folder values start at 1, so Inbox reads index 0 of the name table.
const char16_t* FolderName(Folder folder) { return kFolderNames[static_cast<int>(folder) - 1]; }

std::optional<Folder> FolderNamed(std::u16string_view name) {
  for (int i = 0; i < kFolderCount; ++i) {
    if (name == kFolderNames[i]) return static_cast<Folder>(i + 1);
  }
  return std::nullopt;
}

}  // namespace mapi
