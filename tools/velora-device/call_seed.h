// The call log of a sample device: a readable text file that `init` imports
// when the sample has one. Each call starts with a line "[call]" and has one
// "FIELD<TAB>VALUE" line per option of `call add`, named without its dashes
// (direction, start, end, flags, number, name, name-type, note). Lines
// starting with "#" and blank lines are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/phone/call_log.h"

namespace velora::device {

// nullopt, with the line number in the message, when a call is wrong.
std::optional<std::vector<CALLLOGENTRY>> ParseCallSeed(std::string_view text, std::string* error);

// Writes the calls into the call log of the device root in force.
bool ApplyCallSeed(const std::vector<CALLLOGENTRY>& calls, std::string* error);

}  // namespace velora::device
