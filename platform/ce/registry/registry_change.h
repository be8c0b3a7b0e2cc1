// What a registry watch reports: one change of a key or value, by any process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ce/types.h"

namespace ce::registry {

enum class Root : int64_t { LocalMachine = 1, CurrentUser = 2 };

enum class ChangeKind : int64_t { ValueSet = 0, ValueDeleted = 1, KeyCreated = 2, KeyDeleted = 3 };

struct Change {
  int64_t sequence = 0;  // the order of writes across all processes
  Root root = Root::LocalMachine;
  std::u16string keyPath;    // under the root, names in their stored case
  std::u16string valueName;  // empty for key changes and the default value
  ChangeKind kind = ChangeKind::ValueSet;
  DWORD type = 0;             // for ValueSet
  std::vector<uint8_t> data;  // for ValueSet: the new data
};

// Called with the id of the watch that reports.
using ChangeCallback = std::function<void(uint64_t watchId, const Change&)>;

}  // namespace ce::registry
