// Entry identifiers as a session hands them out: the session's own prefix,
// then what they name (a store, a folder of a store, a message in a folder).
// Two sessions give the same message different bytes, so only the session's
// CompareEntryIDs tells whether two identifiers name the same thing; a
// message that moves gets a new identifier, as its folder is part of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/mapi/property_values.h"

namespace mapi {

using SessionPrefix = std::array<uint8_t, 4>;

enum class Folder : uint8_t { Inbox = 1, Outbox = 2, Drafts = 3, SentItems = 4, DeletedItems = 5 };
constexpr int kFolderCount = 5;

struct EntryTarget {
  enum class Kind : uint8_t { Store = 'S', Folder = 'F', Message = 'M' } kind;
  int64_t store = 0;  // the store's row in messages.db
  Folder folder = Folder::Inbox;
  int64_t message = 0;  // the message's ID in messages.db
  bool operator==(const EntryTarget&) const = default;
};

SessionPrefix NewSessionPrefix();
EntryId MakeEntryId(const SessionPrefix& prefix, const EntryTarget& target);
// nullopt for bytes no session made.
std::optional<EntryTarget> ReadEntryId(std::span<const uint8_t> id);
const char16_t* FolderName(Folder folder);
std::optional<Folder> FolderNamed(std::u16string_view name);

}  // namespace mapi
