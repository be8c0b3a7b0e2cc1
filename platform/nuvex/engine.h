// The engine's life cycle: hashed resource paths are chosen before the engine
// starts, the engine starts once and is shut down once.
#pragma once

#include <string>

// Non-zero when the name was taken: refused for a null or empty name and while
// the engine is initialised.
int nuvexInitializeHashPaths(const char16_t* name);

// False while the engine is already initialised.
bool nuvexInitialize();

// Also forgets the hashed-paths name.
void nuvexDeinitialize();

namespace nuvex {

bool IsEngineInitialized();

// The name given to nuvexInitializeHashPaths; empty when resource paths are not hashed.
const std::u16string& HashedPathsName();

}  // namespace nuvex
