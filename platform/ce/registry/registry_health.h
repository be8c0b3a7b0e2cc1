// Whether the device's registry can be used at all. Every registry call
// fails with the reason when it cannot (ERROR_BADDB for a damaged
// registry.db only); start-up asks, once, so that a shell running without
// its registry says so.
#pragma once

namespace ce {

enum class RegistryHealth {
  kUsable,
  kCannotOpen,  // registry.db cannot be opened or made (a folder, no access)
  kDamaged,     // registry.db holds no database, or a corrupt one
  kDiskFull,    // the disk is full: registry.db is read only, or not at all
};

// As the registry was found when the device root's store was opened.
RegistryHealth CheckRegistry();

}  // namespace ce
