// The manifest of a movie (its "manifest.json" entry): the movie's name, its
// main script, its docks, its libraries of characters and its locale strings.
// The format is described in docs/movie-format.md.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvex {

inline constexpr char kMovieManifestName[] = "manifest.json";

struct CharacterEntry {
  std::u16string name;
  std::string script;  // entry name of its Lua file
};

struct LibraryEntry {
  std::u16string name;
  std::vector<CharacterEntry> characters;
};

struct MovieManifest {
  std::u16string name;
  std::string mainScript;             // empty: the movie has none
  std::vector<std::u16string> docks;  // bottom to top
  std::vector<LibraryEntry> libraries;
  // Locale names in lower case (ASCII), each with its strings by key.
  std::map<std::u16string, std::map<std::u16string, std::u16string>> locales;

  // Every script file named, the main script first, each once.
  std::vector<std::string> Scripts() const;
};

// nullopt with a one-line reason in `error` when the text is not a valid
// manifest. Script names must be relative, "/"-separated and stay inside the
// movie ("..", "." and empty parts are refused), so that packing a movie never
// reads outside its folder.
std::optional<MovieManifest> ParseMovieManifest(std::string_view json, std::string& error);

}  // namespace nuvex
