/*
 * Keeps one process-wide ResourceCache behind a function-local unique_ptr. Instance creates it
 * when absent and Destroy drops it, so the next Instance starts with an empty texture list.
 */
#include "platform/nuvex/resource_cache.h"

#include <algorithm>
#include <memory>

namespace nuvex {
namespace {

std::unique_ptr<ResourceCache>& TheCache() {
  static std::unique_ptr<ResourceCache> cache;
  return cache;
}

}  // namespace

ResourceCache& ResourceCache::Instance() {
  auto& cache = TheCache();
  if (!cache) cache.reset(new ResourceCache());
  return *cache;
}

void ResourceCache::Destroy() { TheCache().reset(); }

void ResourceCache::AddPersistentTexture(std::u16string_view path) {
  // A linear search that compares paths exactly, unit by UTF-16 unit.
  if (std::find(persistentTextures_.begin(), persistentTextures_.end(), path) == persistentTextures_.end()) {
    persistentTextures_.emplace_back(path);
  }
}

const std::vector<std::u16string>& ResourceCache::GetPersistentTextures() const { return persistentTextures_; }

}  // namespace nuvex
