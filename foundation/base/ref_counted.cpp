#include "foundation/base/ref_counted.h"

void RefCounted::AddRef() noexcept { references_.fetch_add(1, std::memory_order_relaxed); }

void RefCounted::Release() noexcept {
  // Acquire-release: every use of the object on other threads happens before
  // the delete.
  if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

int32_t RefCounted::GetReferenceCount() const noexcept { return references_.load(std::memory_order_relaxed); }

void intrusive_ptr_add_ref(RefCounted* object) noexcept { object->AddRef(); }

void intrusive_ptr_release(RefCounted* object) noexcept { object->Release(); }
