// The status the shell ends with when its device root cannot serve it
// (ce::DeviceRootTrouble): at once, before anything of its start, with the
// reason in one line on its standard error.
#pragma once

namespace Velora::Program {

// Apart from the shell's 0, the unanswered close's 1, the damaged movie's 3
// and the filter's exception codes.
constexpr int kUnusableDeviceRootStatus = 2;

}  // namespace Velora::Program
