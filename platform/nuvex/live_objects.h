// The objects of one kind that exist now. Scripts hold plain references to
// the engine's movies and assets; one that went (a component detached and
// destroyed while a script kept it) is refused instead of read.
#pragma once

#include <mutex>
#include <unordered_set>

namespace nuvex {

template <class T>
class LiveObjects {
 public:
  static void Add(const T* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.insert(object);
  }
  static void Remove(const T* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.erase(object);
  }
  static bool Contains(const T* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    return objects_.contains(object);
  }

 private:
  static inline std::mutex mutex_;  // guards objects_
  static inline std::unordered_set<const T*> objects_;
};

}  // namespace nuvex
