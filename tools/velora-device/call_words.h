// A call as `velora-device call add` and the sample device's call log take
// it: "--direction missed|incoming|outgoing" and the optional "--start T",
// "--end T" (T in UTC, YYYY-MM-DDTHH:MM[:SS]Z), "--flags N", "--number",
// "--name", "--name-type" and "--note", each with its value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/phone/call_log.h"

namespace velora::device {

// A whole decimal word of 32 bits (0 included).
std::optional<DWORD> ParseDecimal(std::string_view word);

// "missed", "incoming" or "outgoing"; "?" for another value.
std::string_view DirectionWord(IOM direction);

// The call the words describe, its start now and its end its start unless
// given; nullopt, with what is wrong in *error, for anything else.
std::optional<CALLLOGENTRY> ParseCallWords(const std::vector<std::string>& words, std::string* error);

}  // namespace velora::device
