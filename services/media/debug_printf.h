// A formatted debug line of the music player: the text formatted into a
// line of 256 characters (a line that does not fit is cut there), "\r\n"
// appended, written to the debug output. Never fails visibly.
#pragma once

#include <array>
#include <span>

#include "platform/ce/format.h"

namespace Velora::Services::Melvane {

inline constexpr size_t kDebugLineCapacity = 256;  // terminator included

void DebugPrintfArgs(const char16_t* format, std::span<const ce::FormatArg> args);

template <class... A>
void DebugPrintf(const char16_t* format, const A&... args) {
  const std::array<ce::FormatArg, sizeof...(A)> list{ce::FormatArg(args)...};
  DebugPrintfArgs(format, list);
}

}  // namespace Velora::Services::Melvane
