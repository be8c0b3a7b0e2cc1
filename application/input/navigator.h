// The navigation wheel and slide strip of the main window: owns the mode the
// maker's library reports in and turns its messages into events.
#pragma once

#include <cstdint>

#include "application/input/wheel_event.h"
#include "foundation/events/event.h"
#include "foundation/lists/out_param.h"
#include "foundation/log/log.h"
#include "platform/ce/types.h"

namespace Velora::Services::Navigator {

// Bit flags; a slide bit and the wheel exclude each other.
enum NavigatorMode : uint32_t {
  NavigatorMode_VerticalSwipe = 1,
  NavigatorMode_HorizontalSwipe = 2,
  NavigatorMode_Wheel = 4,
};

// What the hardware-button message carries as its type.
enum ButtonAction : uint32_t {
  ButtonAction_Down = 1,
  ButtonAction_Up = 2,
};

class Navigator {
 public:
  explicit Navigator(Log::ScopedLogPtr log);

  zentrix::event<void(WheelEvent)> OnWheel;
  zentrix::event<void(WheelEvent)> OnWheelEnd;
  // A listener sets handled to take the slide.
  zentrix::event<void(out_param<bool>*)> OnSwipeUp;
  zentrix::event<void(out_param<bool>*)> OnSwipeDown;
  zentrix::event<void(out_param<bool>*)> OnSwipeLeft;
  zentrix::event<void(out_param<bool>*)> OnSwipeRight;
  // (button character, handled).
  zentrix::event<void(uint32_t, out_param<bool>*)> OnButtonDown;
  zentrix::event<void(uint32_t, out_param<bool>*)> OnButtonUp;

  // Invalid requests are logged and change nothing.
  void SetMode(uint32_t modes);
  // The mode word last given to the library; 0 before the first.
  uint32_t GetMode() const { return m_mode; }

  // The window the library reports to; start-up opens it with the library.
  void SetHWND(HWND window) { m_window = window; }
  HWND GetHWND() const { return m_window; }

  void OnWMWheel(WPARAM wParam, LPARAM lParam);
  void OnWMWheelEnd(WPARAM wParam, LPARAM lParam);
  void OnWMSlide(WPARAM wParam, LPARAM lParam);
  void OnWMSlideEnd();
  // True when a listener took the button.
  bool OnWMButton(uint32_t type, uint32_t button);

  // The library's mode word for the given navigator modes.
  static uint32_t ModeWord(uint32_t modes);

 private:
  void Write(int32_t level, const char16_t* text);

  Log::ScopedLogPtr m_log;
  bool m_sliding = false;
  HWND m_window = nullptr;
  uint32_t m_mode = 0;
};

}  // namespace Velora::Services::Navigator
