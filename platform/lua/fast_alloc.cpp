#include "platform/lua/fast_alloc.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

// Armed only while a test wants failures, so that allocations pay one relaxed load.
std::atomic<bool> g_armed{false};
// The counts of allocations to let through and to fail. A plain std::mutex:
// this library stands on Lua alone, not on the platform's core.
std::mutex g_mutex;
uint64_t g_allocationsToPass = 0;
uint64_t g_allocationsToFail = 0;

bool ThisAllocationFails() {
  if (!g_armed.load(std::memory_order_relaxed)) return false;
  std::lock_guard lock(g_mutex);
  if (g_allocationsToPass > 0) {
    --g_allocationsToPass;
    return false;
  }
  if (g_allocationsToFail == 0) return false;
  if (--g_allocationsToFail == 0) g_armed.store(false, std::memory_order_relaxed);
  return true;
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

bool fast_allocation_permitted() { return !ThisAllocationFails(); }

namespace lua_extras {

void FailAllocationAfter(uint64_t nth, uint64_t count) {
  std::lock_guard lock(g_mutex);
  g_allocationsToPass = nth == 0 ? 0 : nth - 1;
  g_allocationsToFail = nth == 0 ? 0 : count;
  g_armed.store(nth != 0 && count != 0, std::memory_order_relaxed);
}

}  // namespace lua_extras
