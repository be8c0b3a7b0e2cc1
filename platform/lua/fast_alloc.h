// The Lua library's allocator, the program's only one: every object, string
// and container is allocated here.
#pragma once

#include <cstddef>
#include <cstdint>

void* fast_malloc(size_t size);
void fast_free(void* block);
void* fast_realloc(void* block, size_t size);
// Gives unused heap memory back to the system.
void fast_compact();
// Counts an allocation that a caller answers from blocks it keeps for reuse,
// so that the failure hook below fails it like any other: false when it is to
// fail.
bool fast_allocation_permitted();

namespace lua_extras {

// Test hook: the nth allocation from now on (fast_malloc, or fast_realloc to a
// non-zero size) and the count - 1 after it fail and answer null; 0 switches
// failures off.
void FailAllocationAfter(uint64_t nth, uint64_t count = 1);

}  // namespace lua_extras
