// The storages whose song tables the song views read: entry 0 is always
// "device", the phone's own; entries 1 to 5 are the storage cards that the
// audio manager announces in "available_storage_card" as "NAME;" each.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ce/registry/registry_notify.h"
#include "platform/ce/types.h"

namespace Velora::Services::Melvane {

class Database;

class SongTables {
 public:
  // The program's music tables, made on the UI thread at first use (so
  // after the dispatcher and the registry exist): built unmounted, their
  // storage names read once there and then rewritten on the UI thread at
  // every change of the registry value.
  static Database& Instance();
  // At exit: closes the notification (nothing it posted runs after) and
  // unmounts the volume.
  static void Shutdown();

  static constexpr uint32_t kMaxStorages = 6;
  static constexpr uint32_t kNameUnits = 32;  // with the terminator

  SongTables();

  uint32_t count() const { return count_; }
  // Entry i's terminated name.
  std::u16string_view name(uint32_t index) const { return names_[index]; }

  // On the UI thread: takes the names from the changed value when it holds at least two
  // bytes, else from the registry; with neither, the names stay.
  void CallBack_ModifyStorageNames(const BYTE* data, DWORD size);
  // Parses a value's text: each name is the text before the next ";" (text
  // after the last is ignored), a name of 31 or more units is skipped, and
  // at most five are taken.
  void setNames(std::u16string_view text);

 private:
  char16_t names_[kMaxStorages][kNameUnits];
  uint32_t count_ = 1;
};

}  // namespace Velora::Services::Melvane
