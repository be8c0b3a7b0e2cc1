/*
 * Builds a library's characters from its manifest entry and answers lookups by index or by name.
 * Each character points back to its library, and the library points to its movie.
 */
#include "platform/nuvex/library.h"

#include <utility>

#include "platform/nuvex/movie.h"

namespace nuvex {

Character::Character(Library& library, int index, std::u16string name, std::string scriptName, std::string source)
    : library_(&library),
      index_(index),
      name_(std::move(name)),
      scriptName_(std::move(scriptName)),
      source_(std::move(source)) {}

Library& Character::GetLibrary() const { return *library_; }

int Character::GetIndex() const { return index_; }

const std::u16string& Character::GetName() const { return name_; }

const std::string& Character::GetScriptName() const { return scriptName_; }

const std::string& Character::GetSource() const { return source_; }

Library::Library(Movie& movie, const LibraryEntry& entry, const std::vector<std::string>& sources)
    : movie_(&movie), name_(entry.name) {
  // characters_ is filled only here, so the pointers GetCharacter returns stay valid for as long
  // as the library lives.
  characters_.reserve(entry.characters.size());
  for (size_t i = 0; i < entry.characters.size(); ++i) {
    const auto& character = entry.characters[i];
    // Each character takes its position in the entry as its index and sources[i] as its text, so
    // sources must hold at least as many texts as the entry has characters.
    characters_.emplace_back(*this, static_cast<int>(i), character.name, character.script, sources[i]);
  }
}

const std::u16string& Library::GetName() const { return name_; }

Movie& Library::GetMovie() const { return *movie_; }

const std::u16string& Library::GetPath() const { return movie_->GetPath(); }

const Character* Library::GetCharacter(int index) const {
  // Any index out of range on either side answers null; for example, index 3 with three
  // characters.
  if (index < 0 || index >= GetCharacterCount()) return nullptr;
  return &characters_[static_cast<size_t>(index)];
}

const Character* Library::GetCharacter(std::u16string_view name) const {
  // A linear search with exact comparison; when names repeat, the first match wins.
  for (const auto& character : characters_) {
    if (character.GetName() == name) return &character;
  }
  return nullptr;
}

int Library::GetCharacterCount() const { return static_cast<int>(characters_.size()); }

}  // namespace nuvex
