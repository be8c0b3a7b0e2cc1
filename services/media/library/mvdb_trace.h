// The music tables' trace: every failure of the layer and of its views goes
// to the debug output as "MVDB: " and the message, whatever the callers are
// told by the result codes.
#pragma once

#include "platform/ce/format.h"

namespace Velora::Services::Melvane {

// Longest formatted message, in UTF-16 units.
inline constexpr size_t kMvdbTraceMax = 250;

// A message that does not format within the limit is written as its format
// text.
void TraceMvdbArgs(const char16_t* format, std::span<const ce::FormatArg> args);

template <class... A>
void TraceMvdb(const char16_t* format, const A&... args) {
  const std::array<ce::FormatArg, sizeof...(A)> list{ce::FormatArg(args)...};
  TraceMvdbArgs(format, list);
}

}  // namespace Velora::Services::Melvane
