// A reference to one library character, the template of a list's rows. A
// character lives as long as its movie, which outlives the lists made from it.
#pragma once

#include <cstdint>
#include <string_view>

namespace nuvex {

class Character;
class Movie;

class CharacterReference {
 public:
  // Looks up the character `index` of the library `libraryName` through the
  // movie's library manager. An empty name, a negative index, a missing
  // library or character clear the reference and answer false.
  bool Resolve(Movie* movie, std::u16string_view libraryName, int32_t index);
  void Clear() { character_ = nullptr; }
  bool IsSet() const { return character_ != nullptr; }
  const Character* Get() const { return character_; }

 private:
  const Character* character_ = nullptr;
};

}  // namespace nuvex
