/*
 * Turns the JSON text of a movie manifest into a MovieManifest. ParseMovieManifest parses the
 * JSON, then Parse walks the root while small helpers each check one shape: member present,
 * string, non-empty name, array, object, contained script path or unique name. On the first
 * mismatch a helper throws ManifestError with a dotted path such as
 * "libraries[2].characters[0].name". The entry point catches that error and the JSON library's
 * exceptions and turns both into nullopt with a one-line reason.
 */
#include "platform/nuvex/movie_manifest.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/ce/text.h"

namespace nuvex {
namespace {

using nlohmann::json;

// Thrown inside the parser only, caught at its entry.
struct ManifestError {
  std::string text;
};

// The message reads "<where>: <what>", for example "docks[1]: expected a string".
[[noreturn]] void Fail(const std::string& where, const std::string& what) { throw ManifestError{where + ": " + what}; }

const json& Member(const json& object, const char* key, const std::string& where) {
  const auto found = object.find(key);
  if (found == object.end()) Fail(where, std::string("missing \"") + key + "\"");
  return *found;
}

std::u16string Text(const json& value, const std::string& where) {
  if (!value.is_string()) Fail(where, "expected a string");
  return ce::Utf8ToUtf16(value.get_ref<const std::string&>());
}

std::u16string Name(const json& value, const std::string& where) {
  std::u16string name = Text(value, where);
  if (name.empty()) Fail(where, "expected a non-empty name");
  return name;
}

const json& Array(const json& value, const std::string& where) {
  if (!value.is_array()) Fail(where, "expected an array");
  return value;
}

const json& Object(const json& value, const std::string& where) {
  if (!value.is_object()) Fail(where, "expected an object");
  return value;
}

// Splits the name at each '/' and refuses any part that is empty, "." or "..", or that holds a
// backslash. For "a/b.lua" the parts are "a" (start 0, end 1) and "b.lua" (start 2, end at the
// size 7), which ends the loop. "", "/a", "a/" and "a//b" each meet an empty part.
std::string ScriptName(const json& value, const std::string& where) {
  if (!value.is_string()) Fail(where, "expected a string");
  const auto& name = value.get_ref<const std::string&>();
  size_t start = 0;
  while (true) {
    const size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = std::string_view(name).substr(start, end - start);
    if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) {
      Fail(where, "\"" + name + "\" is not a relative path inside the movie");
    }
    if (end == name.size()) break;
    start = end + 1;
  }
  return name;
}

void Unique(std::set<std::u16string>& seen, const std::u16string& name, const std::string& where) {
  if (!seen.insert(name).second) Fail(where, "\"" + ce::Utf16ToUtf8(name) + "\" appears twice");
}

LibraryEntry ParseLibrary(const json& value, const std::string& where) {
  Object(value, where);
  LibraryEntry library{Name(Member(value, "name", where), where + ".name"), {}};
  const std::string charactersWhere = where + ".characters";
  // Character names need only be unique within one library, since each call starts its own set;
  // the same name in two libraries passes.
  std::set<std::u16string> seen;
  size_t index = 0;
  for (const auto& item : Array(Member(value, "characters", where), charactersWhere)) {
    const std::string itemWhere = charactersWhere + "[" + std::to_string(index++) + "]";
    Object(item, itemWhere);
    CharacterEntry character{Name(Member(item, "name", itemWhere), itemWhere + ".name"),
                             ScriptName(Member(item, "script", itemWhere), itemWhere + ".script")};
    Unique(seen, character.name, itemWhere + ".name");
    library.characters.push_back(std::move(character));
  }
  return library;
}

MovieManifest Parse(const json& root) {
  Object(root, "manifest");
  MovieManifest manifest;
  manifest.name = Name(Member(root, "name", "manifest"), "name");
  // "main" is optional; when it is absent, mainScript stays empty, which Scripts reads as no main
  // script.
  if (root.contains("main")) manifest.mainScript = ScriptName(root["main"], "main");
  if (root.contains("docks")) {
    std::set<std::u16string> seen;
    size_t index = 0;
    for (const auto& dock : Array(root["docks"], "docks")) {
      const std::string where = "docks[" + std::to_string(index++) + "]";
      manifest.docks.push_back(Name(dock, where));
      Unique(seen, manifest.docks.back(), where);
    }
  }
  if (root.contains("libraries")) {
    std::set<std::u16string> seen;
    size_t index = 0;
    for (const auto& item : Array(root["libraries"], "libraries")) {
      const std::string where = "libraries[" + std::to_string(index++) + "]";
      manifest.libraries.push_back(ParseLibrary(item, where));
      Unique(seen, manifest.libraries.back().name, where + ".name");
    }
  }
  if (root.contains("locales")) {
    for (const auto& [localeName, strings] : Object(root["locales"], "locales").items()) {
      const std::string where = "locales." + localeName;
      // Locale names are folded to ASCII lower case before the checks, so "EN-us" and "en-US"
      // count as one locale and the second fails as a repeat.
      const std::u16string folded = ce::FoldAscii(ce::Utf8ToUtf16(localeName));
      if (folded.empty()) Fail(where, "expected a non-empty locale name");
      if (manifest.locales.contains(folded)) Fail(where, "the locale appears twice");
      auto& table = manifest.locales[folded];
      for (const auto& [key, value] : Object(strings, where).items()) {
        table[ce::Utf8ToUtf16(key)] = Text(value, where + "." + key);
      }
    }
  }
  return manifest;
}

}  // namespace

// Lists the main script first, then each character's script in library and character order. A name
// already listed is dropped by a linear search, so two characters sharing one script yield one
// entry.
std::vector<std::string> MovieManifest::Scripts() const {
  std::vector<std::string> scripts;
  auto add = [&scripts](const std::string& script) {
    if (std::find(scripts.begin(), scripts.end(), script) == scripts.end()) scripts.push_back(script);
  };
  if (!mainScript.empty()) add(mainScript);
  for (const auto& library : libraries) {
    for (const auto& character : library.characters) add(character.script);
  }
  return scripts;
}

// `error` is written only on failure; on success it keeps whatever it held before.
std::optional<MovieManifest> ParseMovieManifest(std::string_view text, std::string& error) {
  try {
    return Parse(json::parse(text));
  } catch (const json::exception& failure) {
    // Not only syntax errors: a number beyond a double's range ("1e999")
    // comes as out_of_range, and a movie file is input like any other.
    error = std::string("manifest is not valid JSON: ") + failure.what();
    return std::nullopt;
  } catch (const ManifestError& failure) {
    error = failure.text;
    return std::nullopt;
  }
}

}  // namespace nuvex
