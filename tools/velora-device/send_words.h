// The numbers `velora-device send` takes. Each is the whole word: no sign
// where none is allowed, no spaces, nothing after the digits.
#pragma once

#include <optional>
#include <string_view>

#include "platform/ce/windows/windows.h"

namespace velora::device {

// A message number: decimal or 0x hex, at most 32 bits.
std::optional<UINT> ParseMessageNumber(std::string_view word);
// Decimal or 0x hex.
std::optional<WPARAM> ParseWParam(std::string_view word);
// WM_COPYDATA's data word: decimal or 0x hex.
std::optional<ULONG_PTR> ParseDataWord(std::string_view word);
// Decimal (negative too) or 0x hex; hex gives the bits as they are.
std::optional<LPARAM> ParseLParam(std::string_view word);
// A window coordinate in a pen message: decimal, -32768..32767.
std::optional<int> ParseCoordinate(std::string_view word);
// A virtual-key code: decimal, 1..254.
std::optional<UINT> ParseKeyCode(std::string_view word);

}  // namespace velora::device
