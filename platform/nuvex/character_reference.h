// A reference to one library character, the template of a list's rows. A
// character lives as long as its movie, which outlives the lists made from it.
#pragma once

#include <cstdint>
#include <string_view>

namespace nuvex {

class Character;
class Movie;
class SavedProperties;

class CharacterReference {
 public:
  // Looks up the character `index` of the library `libraryName` through the
  // movie's library manager. An empty name, a negative index, a missing
  // library or character clear the reference and answer false.
  bool Resolve(Movie* movie, std::u16string_view libraryName, int32_t index);
  // Reads the object "CharacterReference" of the properties, with its text
  // "LibraryName" and its integer "Value", and resolves them; false, leaving
  // the reference as it was, when any of them is missing.
  bool Load(const SavedProperties& properties, Movie* movie);
  void Clear() { character_ = nullptr; }
  bool IsSet() const { return character_ != nullptr; }
  const Character* Get() const { return character_; }

 private:
  const Character* character_ = nullptr;
};

}  // namespace nuvex
