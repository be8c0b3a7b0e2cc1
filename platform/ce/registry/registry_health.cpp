/*
 * Turns the error kept from opening the device root's store into a RegistryHealth; a full disk
 * counts as such even when the store opened.
 */
#include "platform/ce/registry/registry_health.h"

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry_store.h"

namespace ce {

RegistryHealth CheckRegistry() {
  const auto store = registry::Store::Current();
  if (store->OpenError() == ERROR_DISK_FULL) return RegistryHealth::kDiskFull;
  if (store->ok()) return RegistryHealth::kUsable;
  return store->OpenError() == ERROR_BADDB ? RegistryHealth::kDamaged : RegistryHealth::kCannotOpen;
}

}  // namespace ce
