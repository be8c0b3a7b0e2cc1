/*
 * Turns the navigation wheel, slide strip and hardware-button messages into navigator calls for
 * the main window's procedure. RouteNavigatorMessage claims its message range and leaves
 * everything else to the caller. Buttons go to the navigator first, and a talk or end button it
 * does not take is sent to the phone as a key press or release.
 */
#include "application/shell/navigator_messages.h"

#include "application/app/application.h"
#include "application/input/keyboard_driver.h"
#include "application/shell/window_walks.h"
#include "foundation/log/log_stream.h"
#include "platform/navwheel/zeq_nav.h"

namespace Velora {
namespace {

using Services::Navigator::KeyboardDriver;

constexpr UINT kFirst = ZEQNAV_WM_WHEEL;
constexpr UINT kLast = 1233;
constexpr UINT kSlideGap = 1229;
constexpr uint32_t kSideButton = '[';
constexpr uint32_t kTalkButton = 'r';
constexpr uint32_t kEndButton = 's';
constexpr WPARAM kPressed = 1;

void Write(const char16_t* text) {
  const Log::ScopedLogPtr log = Application::TryScopedLog(u"veloramain");
  if (log && log->IsEnabled(Log::Level::kTrace)) *log->CreateStream(Log::Level::kTrace) << text;
}

// Answers whether the message was handled.
bool OnButton(Services::Navigator::Navigator& navigator, WPARAM wParam, LPARAM lParam) {
  // The button value is the low 32 bits of lParam, and wParam carries the press state.
  const auto button = static_cast<uint32_t>(lParam);
  // While the phone's dialer is in front, the side button is the dialer's.
  if (button == kSideButton && IsDialerInFront()) return false;
  if (navigator.OnWMButton(static_cast<uint32_t>(wParam), button)) return true;
  if (button == kTalkButton) {
    Write(u"Sending talk key to windows mobile.");
    // wParam 1 means pressed, and any other value means released.
    KeyboardDriver::SendKey(KeyboardDriver::kTalkKey, wParam == kPressed);
  } else if (button == kEndButton) {
    Write(u"Sending end key to windows mobile.");
    KeyboardDriver::SendKey(KeyboardDriver::kEndKey, wParam == kPressed);
  }
  // A button of any other value that the navigator did not take is still reported as handled.
  return true;
}

}  // namespace

std::optional<bool> RouteNavigatorMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // 1229 is left out of the range, so it returns nullopt and the caller handles it itself.
  if (message < kFirst || message > kLast || message == kSlideGap) return std::nullopt;
  Application* application = Application::TryInstance();
  // With no application the message is claimed but not handled, so the window procedure passes it
  // to the default procedure.
  if (application == nullptr) return false;
  Services::Navigator::Navigator& navigator = application->GetNavigator();
  switch (message) {
    case ZEQNAV_WM_WHEEL: navigator.OnWMWheel(wParam, lParam); return true;
    case ZEQNAV_WM_WHEEL_END: navigator.OnWMWheelEnd(wParam, lParam); return true;
    case ZEQNAV_WM_SLIDE: navigator.OnWMSlide(wParam, lParam); return true;
    case ZEQNAV_WM_SLIDE_END: navigator.OnWMSlideEnd(); return true;
    case ZEQNAV_WM_BUTTON: return OnButton(navigator, wParam, lParam);
    default: return true;  // 1226 to 1228 and 1233: taken, nothing to do
  }
}

}  // namespace Velora
