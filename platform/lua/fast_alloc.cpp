#include "platform/lua/fast_alloc.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>

namespace {

// Allocations left before the one that fails; 0 when no failure is armed.
std::atomic<uint64_t> g_allocationsBeforeFailure{0};

bool ThisAllocationFails() {
  uint64_t left = g_allocationsBeforeFailure.load(std::memory_order_relaxed);
  while (left != 0) {
    if (g_allocationsBeforeFailure.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
      return left == 1;
    }
  }
  return false;
}

}  // namespace

void* fast_malloc(size_t size) {
  if (ThisAllocationFails()) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}

void fast_free(void* block) { std::free(block); }

void* fast_realloc(void* block, size_t size) {
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  if (ThisAllocationFails()) return nullptr;
  return std::realloc(block, size);
}

void fast_compact() { malloc_trim(0); }

namespace lua_extras {

void FailAllocationAfter(uint64_t nth) { g_allocationsBeforeFailure.store(nth, std::memory_order_relaxed); }

}  // namespace lua_extras
