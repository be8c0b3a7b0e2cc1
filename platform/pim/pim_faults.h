// What tests drive in the contact store: how many exchanges each operation
// has had with it, and failures it is to answer instead of doing the work.
// Process-wide; a test resets it before it starts.
#pragma once

#include <cstdint>

#include "platform/ce/types.h"

namespace pim {

enum class Operation {
  GetProps,
  SetProps,
  Save,
  Delete,
  CreateItem,
  GetItemFromOid,
  OpenProperty,
  StreamRead,
  StreamWrite,
  kCount,
};

// Counts the call and answers the failure injected for it, S_OK otherwise.
HRESULT Exchange(Operation operation);

// The next `times` calls of the operation fail with `hr`.
void InjectFailure(Operation operation, HRESULT hr, int times = 1);
uint32_t ExchangeCount(Operation operation);
// Counts to 0, no failures pending.
void ResetExchanges();

}  // namespace pim
