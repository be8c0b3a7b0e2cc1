#include "platform/ce/registry/registry_health.h"

#include <sqlite3.h>

#include "platform/ce/registry/registry_store.h"

namespace ce {

RegistryHealth CheckRegistry() {
  const auto store = registry::Store::Current();
  if (store->ok()) return RegistryHealth::kUsable;
  const int primary = store->OpenFailure() & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? RegistryHealth::kDamaged : RegistryHealth::kCannotOpen;
}

}  // namespace ce
