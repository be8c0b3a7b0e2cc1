// The application's machine-status object: besides being one, it keeps the
// active profile and the sound type of event 0 in step. When the phone's
// sounds change elsewhere, the profile follows; while the profile is
// Automatic, the sounds follow the busy status of the current and the
// all-day appointment. The callbacks run on the platform's registry thread
// and work on temporary machine-status objects of their own.
#pragma once

#include "platform/ce/registry/registry_notify.h"
#include "services/machine_status/machine_status.h"

namespace Velora::Services {

class ProfileSyncMachineStatus : public MachineStatus {
 public:
  // Brings profile and sounds in step once, then watches the profile, both
  // busy statuses and the ring tone's "Sound". Needs a dispatcher.
  ProfileSyncMachineStatus();
  // Closes the four watches before the machine-status part goes.
  ~ProfileSyncMachineStatus() override;

  // The platform's callbacks; they ignore their arguments and let nothing
  // escape, as nothing may leave a callback into the platform.
  static void SoundChangedCallback(HREGNOTIFY notification, void* userData, const BYTE* data, DWORD size);
  static void ProfileChangedCallback(HREGNOTIFY notification, void* userData, const BYTE* data, DWORD size);

  // The profile from the sound type: none makes it Silent (also from
  // Automatic); otherwise, unless it is Automatic, vibrate makes it Vibrate
  // and on makes it Normal.
  static void SyncProfileFromSoundType();
  // In Automatic only: vibrate while either appointment is Busy or
  // Tentative, else on.
  static void SyncSoundTypeFromProfile();

 private:
  void CloseNotifications();

  HREGNOTIFY m_profileNotification = nullptr;
  HREGNOTIFY m_currentBusyNotification = nullptr;
  HREGNOTIFY m_allDayBusyNotification = nullptr;
  HREGNOTIFY m_ringtoneNotification = nullptr;
};

}  // namespace Velora::Services
