// The registry seed of a sample device: a readable text file that `init`
// imports. Each key is a line "[HKCU\Software\Zeq\Velora]" (or HKLM, or the
// long root names), followed by its values, one "name<TAB>type<TAB>data"
// line each, as `reg list` prints them; an empty name is the default value.
// Lines starting with "#" and blank lines are skipped, and so is a UTF-8
// byte-order mark at the start of the file. A NUL byte is refused wherever it
// stands: the registry's names and texts end at the first one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/velora-device/value_text.h"

namespace velora::device {

// Making a key writes every level below its root, each logged with its whole
// path, so the work grows with the square of the depth: a seed goes no deeper
// than a phone's registry tree does.
constexpr size_t kMaxSeedKeyDepth = 512;

struct SeedValue {
  std::u16string name;
  TypedValue value;
};

struct SeedKey {
  HKEY root = nullptr;
  std::u16string path;
  std::vector<SeedValue> values;
};

// The whole file is read before anything is written: nullopt, with the line
// number in the message, when any line is wrong.
std::optional<std::vector<SeedKey>> ParseRegistrySeed(std::string_view text, std::string* error);

// Creates the keys and writes the values on the device root in force.
bool ApplyRegistrySeed(const std::vector<SeedKey>& keys, std::string* error);

}  // namespace velora::device
