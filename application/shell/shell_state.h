// The process-wide record of the running shell: what start-up made (message
// numbers, the power queue, the menu bar, the main window) and the flags the
// window procedure and the main loop share. Only the UI thread writes it.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/ce/types.h"
#include "platform/shell/activation.h"

namespace Velora {

struct ShellState {
  uint8_t m_crashDumpsArmed = 0;
  UINT m_pingMessage = 0;
  UINT m_appNotifyMessage = 0;
  HANDLE m_powerNotifications = nullptr;
  HANDLE m_powerQueue = nullptr;
  HWND m_menuBar = nullptr;
  HINSTANCE m_hInstance = nullptr;
  // Atomic: a signal's thread reads it to close the program.
  std::atomic<HWND> m_mainWindow{nullptr};
  // Set by an honoured WM_CLOSE or WM_DESTROY, never cleared: from then on
  // the loop renders nothing and most messages go to the default procedure.
  int32_t m_closing = 0;
  struct {
    uint8_t active = 0;
    uint8_t lockSeen = 0;
  } m_activeFlags;
  uint8_t m_keyForwarded = 0;
  uintptr_t m_activationTimer = 0;
  SHACTIVATEINFO m_activateInfo{};
  // The window the last Home step tried to close, and how many steps in a
  // row tried that same one; both kept until a Home sequence completes.
  HWND m_homeLastWindow = nullptr;
  // Accepted close pairs left before the window goes whatever stands above it.
  int32_t m_closeAttemptsLeft = 32;
  uint32_t m_homeRetries = 0;
};

ShellState& GetShellState();

}  // namespace Velora
