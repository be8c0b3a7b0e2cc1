// The blocks of string headers, each a header with its first buffer behind
// it. Most texts are a few units long, and a block from the allocator costs
// more than the rest of making such a string, so the blocks of the shortest
// buffers are kept on a short per-thread list when freed, and reused.
#include <cstddef>
#include <cstring>
#include <new>

#include "foundation/strings/bstring.h"
#include "foundation/strings/bstring_internal.h"
#include "platform/lua/fast_alloc.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELORA_POISON_KEPT_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELORA_POISON_KEPT_BLOCKS 1
#endif
#endif

#ifdef VELORA_POISON_KEPT_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace Bstrlib {
namespace {

// Buffers of up to 8 units get blocks of one size, and those of up to 32 of
// another: the sizes kept. Most names and words fit the first, a short text
// with something appended the second.
constexpr int32_t kPooledUnits[] = {8, 32};
constexpr int kSizes = 2;
constexpr size_t BlockSize(int32_t units) { return sizeof(BStringHeader) + static_cast<size_t>(units) * sizeof(char16_t); }
// Enough for the strings of a burst of work; more would only hold memory.
constexpr int kMostKeptBlocks = 64;

// The kept size a buffer of `units` gets, or -1 when its block is not kept.
int SizeFor(int32_t units) {
  for (int size = 0; size < kSizes; ++size) {
    if (units <= kPooledUnits[size]) return size;
  }
  return -1;
}

enum class ListState : uint8_t { kUnused, kOpen, kClosed };

// Blocks freed on a thread are kept by that thread, whichever made them.
struct KeptBlocks {
  void* blocks[kSizes][kMostKeptBlocks];
  int count[kSizes];
  ListState state;
};

// Trivially destructible, so that it can still be read while the thread's
// other objects, and strings with them, are destroyed; constinit, so that
// reaching it costs no initialisation check.
constinit thread_local KeptBlocks t_kept{};

// The address sanitizer cannot see a kept block as freed: it is poisoned
// instead, so that a use of a freed string is still reported until its block
// is reused.
void Poison([[maybe_unused]] void* block, [[maybe_unused]] int size) {
#ifdef VELORA_POISON_KEPT_BLOCKS
  ASAN_POISON_MEMORY_REGION(block, BlockSize(kPooledUnits[size]));
#endif
}

void Unpoison([[maybe_unused]] void* block, [[maybe_unused]] int size) {
#ifdef VELORA_POISON_KEPT_BLOCKS
  ASAN_UNPOISON_MEMORY_REGION(block, BlockSize(kPooledUnits[size]));
#endif
}

// Gives the thread's kept blocks back when the thread ends; blocks freed after
// that go straight to the allocator.
struct ListCloser {
  ListCloser() = default;
  ListCloser(const ListCloser&) = delete;
  ListCloser& operator=(const ListCloser&) = delete;
  ~ListCloser() {
    KeptBlocks& kept = t_kept;
    kept.state = ListState::kClosed;
    for (int size = 0; size < kSizes; ++size) {
      while (kept.count[size] > 0) {
        void* block = kept.blocks[size][--kept.count[size]];
        Unpoison(block, size);
        fast_free(block);
      }
    }
  }
};

void OpenList(KeptBlocks& kept) {
  // Made on the thread's first kept block, so that it is destroyed with the thread.
  thread_local ListCloser closer;
  kept.state = ListState::kOpen;
}

// Taking a kept block counts as an allocation for the allocator's failure
// hook, as asking the allocator would.
void* AllocateBlock(int32_t units) {
  const int size = SizeFor(units);
  if (size < 0) return fast_malloc(BlockSize(units));
  KeptBlocks& kept = t_kept;
  if (kept.count[size] == 0) return fast_malloc(BlockSize(kPooledUnits[size]));
  if (!fast_allocation_permitted()) return nullptr;
  void* block = kept.blocks[size][--kept.count[size]];
  Unpoison(block, size);
  return block;
}

void FreeBlock(void* block, int size) {
  KeptBlocks& kept = t_kept;
  if (size < 0 || kept.count[size] == kMostKeptBlocks || kept.state == ListState::kClosed) {
    fast_free(block);
    return;
  }
  if (kept.state == ListState::kUnused) OpenList(kept);
  Poison(block, size);
  kept.blocks[size][kept.count[size]++] = block;
}

}  // namespace

BStringHeader* NewHeader(const char16_t* text, int32_t count, int32_t capacity) {
  void* block = AllocateBlock(capacity);
  if (block == nullptr) return nullptr;
  auto* header = new (block) BStringHeader{{capacity, count, nullptr}, 1};
  header->record.text = reinterpret_cast<char16_t*>(header + 1);
  if (count > 0) std::memcpy(header->record.text, text, static_cast<size_t>(count) * sizeof(char16_t));
  header->record.text[count] = 0;
  return header;
}

void FreeHeader(BStringHeader* header) {
  const tagbstring& record = header->record;
  const bool inlineBuffer = HasInlineBuffer(&record);
  if (record.capacity != kNotOwnedCapacity && !inlineBuffer) fast_free(record.text);
  // While the buffer is still in its block, its capacity is the units the
  // block was asked for (Allocate notes fewer for tiny ones, never more), so
  // it tells which kept size, if any, the block is of.
  const int size = inlineBuffer && record.capacity > 0 ? SizeFor(record.capacity) : -1;
  header->~BStringHeader();
  FreeBlock(header, size);
}

}  // namespace Bstrlib
