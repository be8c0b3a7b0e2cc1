// A movie's libraries of characters. A character is a Lua script that makes a
// clip: the engine calls it with a fresh clip table that it fills with
// handlers (see component.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/nuvex/movie_manifest.h"

namespace nuvex {

class Library;
class Movie;

class Character {
 public:
  Character(Library& library, int index, std::u16string name, std::string scriptName, std::string source);

  Library& GetLibrary() const;
  int GetIndex() const;
  const std::u16string& GetName() const;
  const std::string& GetScriptName() const;
  const std::string& GetSource() const;

 private:
  Library* library_;
  int index_;
  std::u16string name_;
  std::string scriptName_;
  std::string source_;
};

class Library {
 public:
  // `sources` gives each character's script text by entry name.
  Library(Movie& movie, const LibraryEntry& entry, const std::vector<std::string>& sources);
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  const std::u16string& GetName() const;
  Movie& GetMovie() const;
  // The path of the movie that holds the library.
  const std::u16string& GetPath() const;

  // Null when there is no such character.
  const Character* GetCharacter(int index) const;
  const Character* GetCharacter(std::u16string_view name) const;
  int GetCharacterCount() const;

 private:
  Movie* movie_;
  std::u16string name_;
  std::vector<Character> characters_;
};

}  // namespace nuvex
