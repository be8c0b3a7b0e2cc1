// The carousel's debug lines: a formatted text and CR LF, at most 256 units
// in all, cut before a surrogate pair rather than through it.
#pragma once

#include <string>
#include <string_view>

#include "platform/ce/format.h"

namespace Velora::Operator::RVN::MyKindred {

inline constexpr size_t kDebugLineUnits = 256;

// The line as written: `text` cut to fit, then CR LF.
std::u16string DebugLineText(std::u16string_view text);
void DebugLine(std::u16string_view text);

template <class... A>
void DebugPrintf(const char16_t* format, const A&... args) {
  DebugLine(ce::Format(format, args...));
}

// A phone number as a debug line shows it: every unit but the last two
// starred.
std::u16string MaskedPhone(std::u16string_view phone);

}  // namespace Velora::Operator::RVN::MyKindred
