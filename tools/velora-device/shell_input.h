// The input the phone's drivers give the shell's window, as the messages
// posted to it: key presses, pen taps and pen flicks, in the order the shell
// receives them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/ce/windows/windows.h"

namespace velora::device {

// lParam of a key press: one repeat; of a release: also the previous-state
// and transition bits.
inline constexpr LPARAM kKeyDownLParam = 1;
inline constexpr LPARAM kKeyUpLParam = 0xC0000001;

// A flick starts at the centre of the shell's (portrait) window and moves its
// length in kFlickSteps even steps.
inline constexpr int kFlickLength = 200;
inline constexpr int kFlickSteps = 5;

struct PostedMessage {
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

enum class FlickDirection { kUp, kDown, kLeft, kRight };

// "up", "down", "left" or "right".
std::optional<FlickDirection> ParseFlickDirection(std::string_view word);

// A point in a pen message's lParam: x in the low 16 bits, y in the high.
LPARAM PointLParam(int x, int y);

// Down, a character for the keys that type one (Enter, Space, digits and
// capital letters), up.
std::vector<PostedMessage> KeyPress(UINT code);
std::vector<PostedMessage> Tap(int x, int y);
std::vector<PostedMessage> Flick(FlickDirection direction);

}  // namespace velora::device
