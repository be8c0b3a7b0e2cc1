// The program's entry: one instance per device, a later start hands its
// command line to the running one and ends. The first brings up the window,
// the application and its launch, the Home-key registration, the navigation
// wheel, tracing, the power queue and the watches, then runs the main loop.
#pragma once

#include <functional>

#include "platform/ce/types.h"

namespace Velora {

// What the program does once WinMain has told which start this is, before
// anything else of the start: `shell` is true for the start that becomes the
// shell, false for a later one, which only hands its command line over. Set
// before WinMain runs.
void OnStartKnown(std::function<void(bool shell)> action);

// Answers the exit code. Throws when COM or the application cannot start.
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, const char16_t* commandLine, int showCommand);
bool InitInstance(HINSTANCE instance, int showCommand);
void RegisterHomeKey(const char16_t* className);
// Starts the SIM manager when the card waits for a code.
void StartupSimCheck();

}  // namespace Velora
