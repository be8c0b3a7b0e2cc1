/*
 * Turns the navigation library's window messages into events and sets the library's mode for the
 * window. The window procedure calls the OnWM handlers. Wheel messages are decoded and fired as
 * they come. A slide fires once, between its first slide message and its slide end. Button
 * messages return whether a listener set handled. SetMode needs SetHWND first.
 */
#include "application/input/navigator.h"

#include <utility>

#include "foundation/log/log_stream.h"
#include "platform/navwheel/zeq_nav.h"

namespace Velora::Services::Navigator {

namespace {

using Log::Level::kError;
using Log::Level::kTrace;
using Log::Level::kWarning;

// Both slide bits; a mode with either one set is a slide mode.
constexpr uint32_t kSwipeModes = NavigatorMode_VerticalSwipe | NavigatorMode_HorizontalSwipe;

// Fires a slide event with a fresh handled flag and answers it; OnWMSlide ignores the answer.
bool Fire(zentrix::event<void(out_param<bool>*)>& slide) {
  bool handled = false;
  out_param<bool> handledParam(handled);
  slide.Fire(&handledParam);
  return handled;
}

}  // namespace

Navigator::Navigator(Log::ScopedLogPtr log) : m_log(std::move(log)) {}

// The swipe bits, 1 and 2, are scaled by the vertical slide bit, so vertical alone gives that bit
// and both give both slide bits; the wheel bit 4 passes through as it is.
uint32_t Navigator::ModeWord(uint32_t modes) {
  // The library's slide bits sit at 0x40 and 0x80, in the same order as ours.
  return ZEQNAV_MODE_ENABLED | (modes & kSwipeModes) * ZEQNAV_MODE_VERTICAL_SLIDE | (modes & NavigatorMode_Wheel);
}

void Navigator::SetMode(uint32_t modes) {
  if (modes == 0) {
    Write(kError, u"Cannot disable Navigator this way for now.");
    return;
  }
  // Checked before the window, so a wrong combination is reported as such even while no window is
  // set.
  if ((modes & kSwipeModes) != 0 && (modes & NavigatorMode_Wheel) != 0) {
    Write(kError, u"Cannot enable slide and wheel at the same time.");
    return;
  }
  if (m_window == nullptr) {
    Write(kError, u"Calling SetMode before hWnd is initialized with SetHWND()");
    return;
  }
  const uint32_t word = ModeWord(modes);
  ZeqNavSetMode(m_window, word);
  // Recorded only once the library call is made, so GetMode shows what was last sent.
  m_mode = word;
}

void Navigator::OnWMWheel(WPARAM wParam, LPARAM lParam) {
  Write(kTrace, u"OnWMWheel");
  OnWheel.Fire(DecodeWheelMessage(wParam, lParam));
}

void Navigator::OnWMWheelEnd(WPARAM wParam, LPARAM lParam) {
  Write(kTrace, u"OnWMWheelEnd");
  OnWheelEnd.Fire(DecodeWheelMessage(wParam, lParam));
}

void Navigator::OnWMSlide(WPARAM wParam, LPARAM /*lParam*/) {
  // The strip repeats its slide message while the finger stays on it; one
  // slide is one event.
  if (m_sliding) {
    Write(kTrace, u"OnWMSlide - blocking to avoid multiple slide message");
    return;
  }
  // Set even for an unknown direction; repeats are dropped until OnWMSlideEnd clears it.
  m_sliding = true;
  const int8_t direction = DecodeSlideDirection(wParam);
  switch (direction) {
    case SlideDirection_Right:
      Write(kTrace, u"Slide Right");
      Fire(OnSwipeRight);
      break;
    case SlideDirection_Down:
      Write(kTrace, u"Slide Down");
      Fire(OnSwipeDown);
      break;
    case SlideDirection_Left:
      Write(kTrace, u"Slide Left");
      Fire(OnSwipeLeft);
      break;
    case SlideDirection_Up:
      Write(kTrace, u"Slide Up");
      Fire(OnSwipeUp);
      break;
    default:
      if (m_log->IsEnabled(kWarning)) {
        *m_log->CreateStream(kWarning) << u"Slide with unknown direction: " << static_cast<int32_t>(direction);
      }
      break;
  }
}

void Navigator::OnWMSlideEnd() {
  Write(kTrace, u"OnWMSlideEnd");
  m_sliding = false;
}

bool Navigator::OnWMButton(uint32_t type, uint32_t button) {
  if (m_log->IsEnabled(kTrace)) *m_log->CreateStream(kTrace) << u"OnWMButton " << button;
  bool handled = false;
  out_param<bool> handledParam(handled);
  // A type other than down or up fires nothing and answers false.
  if (type == ButtonAction_Down) {
    OnButtonDown.Fire(button, &handledParam);
  } else if (type == ButtonAction_Up) {
    OnButtonUp.Fire(button, &handledParam);
  }
  return handled;
}

void Navigator::Write(int32_t level, const char16_t* text) {
  // The level is checked first so no stream is built for a level that is off.
  if (m_log->IsEnabled(level)) *m_log->CreateStream(level) << text;
}

}  // namespace Velora::Services::Navigator
