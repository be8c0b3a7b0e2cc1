/*
 * Builds the window messages that stand for a key press, a pen tap or a pen flick, each as a
 * vector of PostedMessage in the order they are to be posted. Tap and Flick pack their points with
 * PointLParam. Flick starts at the centre of the portrait window and moves kFlickLength pixels in
 * kFlickSteps moves before lifting.
 */
#include "tools/velora-device/shell_input.h"

#include <cstdint>

#include "application/window/window_geometry.h"

namespace velora::device {

std::optional<FlickDirection> ParseFlickDirection(std::string_view word) {
  if (word == "up") return FlickDirection::kUp;
  if (word == "down") return FlickDirection::kDown;
  if (word == "left") return FlickDirection::kLeft;
  if (word == "right") return FlickDirection::kRight;
  return std::nullopt;
}

LPARAM PointLParam(int x, int y) {
  // Only the low 16 bits of each coordinate are kept, so a negative x wraps (for example -1
  // becomes 0xFFFF) instead of spilling sign bits into y's half.
  const uint32_t low = static_cast<uint16_t>(x);
  const uint32_t high = static_cast<uint16_t>(y);
  return static_cast<LPARAM>(low | high << 16);
}

std::vector<PostedMessage> KeyPress(UINT code) {
  std::vector<PostedMessage> messages{{WM_KEYDOWN, code, kKeyDownLParam}};
  // Only these codes get a WM_CHAR between down and up; any other key, such as an arrow, yields
  // just down and up. Digit and capital-letter key codes equal their characters, so the ranges
  // test the codes directly.
  const bool types =
      code == VK_RETURN || code == VK_SPACE || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
  if (types) messages.push_back({WM_CHAR, code, kKeyDownLParam});
  messages.push_back({WM_KEYUP, code, kKeyUpLParam});
  return messages;
}

std::vector<PostedMessage> Tap(int x, int y) {
  return {{WM_LBUTTONDOWN, MK_LBUTTON, PointLParam(x, y)}, {WM_LBUTTONUP, 0, PointLParam(x, y)}};
}

std::vector<PostedMessage> Flick(FlickDirection direction) {
  int dx = 0, dy = 0;
  switch (direction) {
    case FlickDirection::kUp: dy = -1; break;
    case FlickDirection::kDown: dy = 1; break;
    case FlickDirection::kLeft: dx = -1; break;
    case FlickDirection::kRight: dx = 1; break;
  }
  const int x = Velora::WindowGeometry::kPortrait.width / 2, y = Velora::WindowGeometry::kPortrait.height / 2;
  std::vector<PostedMessage> messages{{WM_LBUTTONDOWN, MK_LBUTTON, PointLParam(x, y)}};
  for (int step = 1; step <= kFlickSteps; ++step) {
    // Multiplying before dividing keeps the steps even and makes the last one land exactly on the
    // full length: with 200 and 5 the moves reach 40, 80, 120, 160 and 200.
    const int distance = kFlickLength * step / kFlickSteps;
    messages.push_back({WM_MOUSEMOVE, MK_LBUTTON, PointLParam(x + dx * distance, y + dy * distance)});
  }
  // The release is at the same end point as the last move, so the flick ends where its final
  // WM_MOUSEMOVE left the pen.
  messages.push_back({WM_LBUTTONUP, 0, PointLParam(x + dx * kFlickLength, y + dy * kFlickLength)});
  return messages;
}

}  // namespace velora::device
