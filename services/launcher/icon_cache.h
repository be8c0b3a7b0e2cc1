// The icon loader's cache: the pixels of at most a fixed number of paths,
// the key case-sensitive, in order of their last use, so that room is made
// by the least recently used without a search. Its owner locks it.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "services/launcher/icon_pixels.h"

namespace Zeq::Services::Launcher {

class IconCache {
 public:
  explicit IconCache(size_t capacity) : capacity_(capacity) {}
  IconCache(const IconCache&) = delete;
  IconCache& operator=(const IconCache&) = delete;

  // The path's pixels, now the most recently used; null when not kept.
  std::shared_ptr<const IconPixels> Use(std::u16string_view path);
  // Keeps the path's pixels as the most recently used; when that makes one
  // too many, the least recently used goes.
  void Put(std::u16string_view path, std::shared_ptr<const IconPixels> pixels);

  bool Contains(std::u16string_view path) const { return index_.contains(path); }
  size_t Size() const { return index_.size(); }
  void Clear();

 private:
  using Entries = std::list<std::pair<std::u16string, std::shared_ptr<const IconPixels>>>;

  size_t capacity_;
  Entries entries_;  // least recently used first
  // Keyed by views of the entries' own paths, which a list never moves.
  std::unordered_map<std::u16string_view, Entries::iterator> index_;
};

}  // namespace Zeq::Services::Launcher
