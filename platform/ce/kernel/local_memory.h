// The core library's local memory: blocks that a platform call allocates and
// its caller frees.
#pragma once

#include <cstddef>

namespace ce {

// A zero-filled block of `bytes`; null when memory runs out.
void* LocalAlloc(size_t bytes);

}  // namespace ce

// Frees a block from ce::LocalAlloc (null is allowed); answers null, as the
// platform's call does on success.
void* LocalFree(void* block);
