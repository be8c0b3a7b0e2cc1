// The shared count of objects handed out as boost::intrusive_ptr. The count
// is atomic: such objects may be released on another thread than the one
// that made them.
#pragma once

#include <atomic>
#include <cstdint>

class RefCounted {
 public:
  virtual ~RefCounted() = default;

  void AddRef() noexcept;
  // Deletes the object when the count drops to zero.
  void Release() noexcept;
  int32_t GetReferenceCount() const noexcept;

 protected:
  // A new object, copy or not, starts with no references.
  RefCounted() noexcept = default;
  RefCounted(const RefCounted&) noexcept {}
  RefCounted& operator=(const RefCounted&) noexcept { return *this; }

 private:
  std::atomic<int32_t> references_{0};
};

// Found by boost::intrusive_ptr through argument-dependent lookup.
void intrusive_ptr_add_ref(RefCounted* object) noexcept;
void intrusive_ptr_release(RefCounted* object) noexcept;
