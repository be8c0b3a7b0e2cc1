// The shell's answer to whether the running program counts as on screen even
// when its window is not the active one (a shell overlay that keeps the
// program's picture up). The state is the device's: HKEY_LOCAL_MACHINE
// "Software\Velora\Device\Shell", REG_DWORD "StaysVisible", absent meaning 0.
#pragma once

#include <cstdint>

namespace shell {

inline constexpr char16_t kShellStateKey[] = u"Software\\Velora\\Device\\Shell";
inline constexpr char16_t kStaysVisibleValue[] = u"StaysVisible";

// Fills one 32-bit flag; false (flag untouched) when the state cannot be read.
bool QueryStaysVisible(uint32_t* flag);

}  // namespace shell
