// The input method: while it composes, a key arrives as VK_PROCESSKEY and the
// method holds the real one. What it holds is device state, kept in the
// registry (HKLM\Software\Velora\Device\InputMethod, DWORD "VirtualKey",
// absent meaning none) so that the device tool and tests can type through it.
#pragma once

#include "platform/ce/types.h"

namespace ce {

inline constexpr char16_t kInputMethodKey[] = u"Software\\Velora\\Device\\InputMethod";
inline constexpr char16_t kInputMethodVirtualKey[] = u"VirtualKey";

}  // namespace ce

// The real key behind VK_PROCESSKEY; 0 when the method holds none.
UINT ImmGetVirtualKey(HWND window);
