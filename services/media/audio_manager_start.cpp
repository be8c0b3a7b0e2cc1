/*
 * Starts the audio manager through the shell, minimized and not activated, then polls for its
 * window by title every 100 ms, blocking the caller until it appears or the looks run out.
 */
#include "services/media/audio_manager_start.h"

#include "platform/ce/kernel/process.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/windows/windows.h"
#include "services/media/audio_manager_mailbox.h"

namespace Velora::Services::Melvane {
namespace {

constexpr int kLaunchLooks = 50;
constexpr DWORD kLaunchSleep = 100;
constexpr int kShowNoActivate = 8;

}  // namespace

bool StartAudioManagerAndWait() {
  SHELLEXECUTEINFO info{};
  info.cbSize = sizeof info;
  info.lpFile = kAudioManagerProgram;
  info.lpParameters = kAudioManagerParameters;
  info.nShow = kShowNoActivate;
  ShellExecuteEx(&info);
  // The look comes before the give-up check, so one last look follows the 50th sleep, about 5 s in
  // all.
  for (int sleeps = 0;; ++sleeps) {
    if (FindWindowW(nullptr, kAudioManagerWindow) != nullptr) return true;
    if (sleeps == kLaunchLooks) return false;
    Sleep(kLaunchSleep);
  }
}

}  // namespace Velora::Services::Melvane
