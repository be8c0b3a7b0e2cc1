/*
 * Local memory blocks come from calloc and go back through free.
 */
#include "platform/ce/kernel/local_memory.h"

#include <cstdlib>

namespace ce {

// Zero bytes becomes one, so success never answers null.
void* LocalAlloc(size_t bytes) { return std::calloc(bytes == 0 ? 1 : bytes, 1); }

}  // namespace ce

void* LocalFree(void* block) {
  std::free(block);
  return nullptr;
}
