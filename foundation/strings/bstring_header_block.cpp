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

// Buffers of up to this many units get blocks of one size, the size kept.
constexpr int32_t kPooledUnits = 8;
constexpr size_t kPooledBlockSize = sizeof(BStringHeader) + kPooledUnits * sizeof(char16_t);
// Enough for the strings of a burst of work; more would only hold memory.
constexpr int kMostKeptBlocks = 64;

enum class ListState : uint8_t { kUnused, kOpen, kClosed };

// Blocks freed on a thread are kept by that thread, whichever made them.
struct KeptBlocks {
  void* blocks[kMostKeptBlocks];
  int count;
  ListState state;
};

// Trivially destructible, so that it can still be read while the thread's
// other objects, and strings with them, are destroyed; constinit, so that
// reaching it costs no initialisation check.
constinit thread_local KeptBlocks t_kept{};

// The address sanitizer cannot see a kept block as freed: it is poisoned
// instead, so that a use of a freed string is still reported until its block
// is reused.
void Poison([[maybe_unused]] void* block) {
#ifdef VELORA_POISON_KEPT_BLOCKS
  ASAN_POISON_MEMORY_REGION(block, kPooledBlockSize);
#endif
}

void Unpoison([[maybe_unused]] void* block) {
#ifdef VELORA_POISON_KEPT_BLOCKS
  ASAN_UNPOISON_MEMORY_REGION(block, kPooledBlockSize);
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
    while (kept.count > 0) {
      void* block = kept.blocks[--kept.count];
      Unpoison(block);
      fast_free(block);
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
  if (units > kPooledUnits) return fast_malloc(sizeof(BStringHeader) + static_cast<size_t>(units) * sizeof(char16_t));
  KeptBlocks& kept = t_kept;
  if (kept.count == 0) return fast_malloc(kPooledBlockSize);
  if (!fast_allocation_permitted()) return nullptr;
  void* block = kept.blocks[--kept.count];
  Unpoison(block);
  return block;
}

void FreeBlock(void* block, bool pooledSize) {
  KeptBlocks& kept = t_kept;
  if (!pooledSize || kept.count == kMostKeptBlocks || kept.state == ListState::kClosed) {
    fast_free(block);
    return;
  }
  if (kept.state == ListState::kUnused) OpenList(kept);
  Poison(block);
  kept.blocks[kept.count++] = block;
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
  // it tells whether the block is of the size that is kept.
  const bool pooledSize = inlineBuffer && record.capacity > 0 && record.capacity <= kPooledUnits;
  header->~BStringHeader();
  FreeBlock(header, pooledSize);
}

}  // namespace Bstrlib
