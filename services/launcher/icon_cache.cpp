/*
 * Keeps an LRU cache of icon pixels: a list ordered by use with a hash index of list iterators.
 */
#include "services/launcher/icon_cache.h"

namespace Zeq::Services::Launcher {

std::shared_ptr<const IconPixels> IconCache::Use(std::u16string_view path) {
  const auto found = index_.find(path);
  if (found == index_.end()) return nullptr;
  // splice moves the node to the back without invalidating it, so the index's iterator and its key
  // view stay valid.
  entries_.splice(entries_.end(), entries_, found->second);
  return found->second->second;
}

void IconCache::Put(std::u16string_view path, std::shared_ptr<const IconPixels> pixels) {
  if (const auto found = index_.find(path); found != index_.end()) {
    found->second->second = std::move(pixels);
    entries_.splice(entries_.end(), entries_, found->second);
    return;
  }
  entries_.emplace_back(std::u16string(path), std::move(pixels));
  // The key is a view into the list entry's own string, not into the caller's path.
  index_.emplace(entries_.back().first, std::prev(entries_.end()));
  // With capacity 2, a third new path evicts the oldest. With capacity 0, every Put evicts the
  // entry it just added.
  if (index_.size() <= capacity_) return;
  // The index entry goes first, because its key views the front entry's string, which pop_front
  // destroys.
  index_.erase(entries_.front().first);
  entries_.pop_front();
}

void IconCache::Clear() {
  index_.clear();
  entries_.clear();
}

}  // namespace Zeq::Services::Launcher
