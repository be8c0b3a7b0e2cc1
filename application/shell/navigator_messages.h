// The navigation wheel's, the slide strip's and the hardware buttons'
// messages (1224 to 1233) of the main window, turned into navigator events;
// a talk or end button nobody took goes on to the phone as its key.
#pragma once

#include <optional>

#include "platform/ce/types.h"

namespace Velora {

// nullopt when the message is none of them; else whether it was handled.
std::optional<bool> RouteNavigatorMessage(UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace Velora
