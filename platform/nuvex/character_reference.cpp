/*
 * Resolves a saved library name and index to a character through the movie's library manager;
 * loading reads that pair from saved properties and passes it on to be resolved.
 */
#include "platform/nuvex/character_reference.h"

#include "platform/nuvex/library.h"
#include "platform/nuvex/library_manager.h"
#include "platform/nuvex/movie.h"
#include "platform/nuvex/saved_properties.h"

namespace nuvex {

bool CharacterReference::Resolve(Movie* movie, std::u16string_view libraryName, int32_t index) {
  // Clearing first means every failed lookup leaves the reference empty.
  Clear();
  if (movie == nullptr || libraryName.empty() || index < 0) return false;
  const Library* library = movie->GetLibraryManager().GetLibrary(libraryName);
  if (library == nullptr) return false;
  character_ = library->GetCharacter(index);
  return character_ != nullptr;
}

bool CharacterReference::Load(const SavedProperties& properties, Movie* movie) {
  const SavedProperties* reference = properties.GetObject(u"CharacterReference");
  if (reference == nullptr) return false;
  const std::optional<std::u16string> libraryName = reference->GetString(u"LibraryName");
  const std::optional<int32_t> index = reference->GetInteger(u"Value");
  // Returning here, before Resolve, leaves the old character in place.
  if (!libraryName || !index) return false;
  return Resolve(movie, *libraryName, *index);
}

}  // namespace nuvex
