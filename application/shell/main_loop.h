// The UI thread's loop: it sleeps in the message queue until a render request
// comes, then renders frames back to back while the engine wants more,
// handing pen movement to the engine between frames. While the backlight is
// off it stops the whole thread until the backlight is on again.
#pragma once

namespace Velora {

// Answers the exit code that WM_QUIT carries.
int RunMessageLoop();

// True when the loop was suspended for a dark backlight and has resumed.
bool CheckPower();

}  // namespace Velora
