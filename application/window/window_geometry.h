// Where the shell's window lies on the phone's screen: between the task bar
// and the soft-key bar, in portrait or, with the landscape layout on a turned
// display, landscape. Companion programs that aim input at the window share
// these figures with the shell.
#pragma once

namespace Velora::WindowGeometry {

struct Size {
  int width;
  int height;
};

inline constexpr int kLeft = 0;
inline constexpr int kTop = 52;
inline constexpr Size kPortrait{480, 536};
inline constexpr Size kLandscape{640, 376};

}  // namespace Velora::WindowGeometry
