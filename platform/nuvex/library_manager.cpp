/*
 * Resolves a library by name or by movie path, first in the owning movie and then in each
 * referenced movie in the order they were added. Paths compare equal regardless of ASCII case and
 * slash direction.
 */
#include "platform/nuvex/library_manager.h"

#include <algorithm>

#include "platform/ce/text.h"
#include "platform/nuvex/library.h"
#include "platform/nuvex/movie.h"

namespace nuvex {
namespace {

// Both slashes and ASCII case are folded, so "A/b" and "a\B" compare equal.
char16_t PathUnit(char16_t unit) { return unit == u'/' ? u'\\' : ce::FoldAscii(unit); }

bool SamePath(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return PathUnit(x) == PathUnit(y); });
}

Library* FindIn(const Movie& movie, std::u16string_view nameOrPath) {
  if (Library* named = movie.GetLibrary(nameOrPath)) return named;
  // A movie path matches only the movie's own path, and then answers the library that
  // movie.GetLibrary() gives without a name.
  return SamePath(movie.GetPath(), nameOrPath) ? movie.GetLibrary() : nullptr;
}

}  // namespace

LibraryManager::LibraryManager(const Movie& owner) : owner_(&owner) {}

Library* LibraryManager::GetLibrary(std::u16string_view nameOrPath) const {
  // An empty name never matches, not even a movie with an empty path.
  if (nameOrPath.empty()) return nullptr;
  if (Library* own = FindIn(*owner_, nameOrPath)) return own;
  for (const auto& movie : referenced_) {
    if (Library* found = FindIn(*movie, nameOrPath)) return found;
  }
  return nullptr;
}

void LibraryManager::AddReferencedLibrary(std::shared_ptr<Movie> movie) {
  // A null movie is ignored; the same movie can be added more than once.
  if (movie) referenced_.push_back(std::move(movie));
}

bool LibraryManager::RemoveReferencedLibrary(std::u16string_view path) {
  // Only the first referenced movie whose path matches is removed.
  const auto found = std::find_if(
      referenced_.begin(), referenced_.end(), [path](const auto& movie) { return SamePath(movie->GetPath(), path); });
  if (found == referenced_.end()) return false;
  referenced_.erase(found);
  return true;
}

}  // namespace nuvex
