// The icon thread's three waits, device settings under HKLM
// "Software\Velora\Device\Launcher" so that a test device can shorten them.
#pragma once

#include <chrono>

namespace Zeq::Services::Launcher {

inline constexpr char16_t kLauncherSettingsKey[] = u"Software\\Velora\\Device\\Launcher";

struct IconLoaderSettings {
  // Before the first request of the first icon thread: the phone is busy
  // starting up then.
  std::chrono::milliseconds firstWait{4000};
  // After every request, so that icons never take the processor from the UI.
  std::chrono::milliseconds pause{10};
  // Without work this long the thread ends; the next request starts another.
  std::chrono::milliseconds idleStop{10000};
};

// "IconFirstWaitMs", "IconPauseMs" and "IconIdleStopMs"; each one missing
// keeps its default.
IconLoaderSettings ReadIconLoaderSettings();

}  // namespace Zeq::Services::Launcher
