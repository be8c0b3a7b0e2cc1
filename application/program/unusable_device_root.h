// The statuses the shell ends with when its device root cannot serve it:
// at once, before anything of its start, when the root itself is unusable
// (ce::DeviceRootTrouble); before its window, when the root's disk is too
// full for its stores to open. Either with the reason in one line on its
// standard error.
#pragma once

namespace Velora::Program {

// Apart from the shell's 0, the unanswered close's 1, the damaged movie's 3
// and the filter's exception codes.
constexpr int kUnusableDeviceRootStatus = 2;
// Apart from those and kUnusableDeviceRootStatus: the start failed, it did
// not crash.
constexpr int kFullDiskStatus = 4;

}  // namespace Velora::Program
