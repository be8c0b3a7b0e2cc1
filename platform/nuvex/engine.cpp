/*
 * Keeps the engine's life-cycle flag and the hashed-paths name in file-level globals, which
 * IsEngineInitialized and HashedPathsName read.
 */
#include "platform/nuvex/engine.h"

namespace {

bool g_initialized = false;
std::u16string g_hashedPathsName;

}  // namespace

int nuvexInitializeHashPaths(const char16_t* name) {
  // Before nuvexInitialize, a name may be set, or replaced, any number of times.
  if (g_initialized || name == nullptr || *name == u'\0') return 0;
  g_hashedPathsName = name;
  return 1;
}

bool nuvexInitialize() {
  if (g_initialized) return false;
  g_initialized = true;
  return true;
}

void nuvexDeinitialize() {
  g_initialized = false;
  g_hashedPathsName.clear();
}

namespace nuvex {

bool IsEngineInitialized() { return g_initialized; }

const std::u16string& HashedPathsName() { return g_hashedPathsName; }

}  // namespace nuvex
