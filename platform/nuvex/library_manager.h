// The libraries a movie can make clips from: its own, then those of the
// movies it references (component libraries loaded for its pages).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace nuvex {

class Library;
class Movie;

class LibraryManager {
 public:
  explicit LibraryManager(const Movie& owner);

  // Looks in the owner, then in each referenced movie in the order they were
  // added: a library named `nameOrPath`, else, when that is the movie's path,
  // the movie's first library (CE paths: ASCII case and "/" against "\" do not
  // matter). Null when none matches.
  Library* GetLibrary(std::u16string_view nameOrPath) const;

  // Keeps the movie alive and its libraries available. Adding a movie again
  // adds it again; each removal takes one away.
  void AddReferencedLibrary(std::shared_ptr<Movie> movie);
  // Removes the earliest added movie with that path; false when there is none.
  bool RemoveReferencedLibrary(std::u16string_view path);

 private:
  const Movie* owner_;
  std::vector<std::shared_ptr<Movie>> referenced_;
};

}  // namespace nuvex
