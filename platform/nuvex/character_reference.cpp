#include "platform/nuvex/character_reference.h"

#include "platform/nuvex/library.h"
#include "platform/nuvex/library_manager.h"
#include "platform/nuvex/movie.h"

namespace nuvex {

bool CharacterReference::Resolve(Movie* movie, std::u16string_view libraryName, int32_t index) {
  Clear();
  if (movie == nullptr || libraryName.empty() || index < 0) return false;
  const Library* library = movie->GetLibraryManager().GetLibrary(libraryName);
  if (library == nullptr) return false;
  character_ = library->GetCharacter(index);
  return character_ != nullptr;
}

}  // namespace nuvex
