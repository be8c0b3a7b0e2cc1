// The contacts of a sample device: a readable text file that `init` imports.
// Each contact starts with a line "[contact]" and has one
// "FIELD<TAB>VALUE" line per property, as `contact show` prints them (fields
// and values as `contact add` takes them). Lines starting with "#" and blank
// lines are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velora::device {

// Each contact as the FIELD=VALUE words `contact add` takes.
using PimSeed = std::vector<std::vector<std::string>>;

// nullopt, with the line number in the message, when a line is wrong.
std::optional<PimSeed> ParsePimSeed(std::string_view text, std::string* error);

// Adds the contacts to the store of the device root in force; every field
// and value is checked before the first contact is written.
bool ApplyPimSeed(const PimSeed& seed, std::string* error);

}  // namespace velora::device
