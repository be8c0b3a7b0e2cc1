/*
 * Keeps the active profile and the phone's sound type in step, each way: the constructor lines
 * them up once and then watches four values, and the static callbacks and sync functions do the
 * work on temporary MachineStatus objects. Sound to profile runs first, so a phone left without
 * sounds is Silent before the Automatic check looks at the profile.
 */
#include "services/machine_status/profile_sync_machine_status.h"

#include "platform/shell/sound.h"

namespace Velora::Services {
namespace {

// Tentative counts as busy, so a tentatively accepted meeting also makes Automatic vibrate.
bool IsBusy(BusyStatus::Value status) { return status == BusyStatus::Busy || status == BusyStatus::Tentative; }

}  // namespace

ProfileSyncMachineStatus::ProfileSyncMachineStatus() {
  // A throwing constructor runs no destructor, so the watches already registered are closed here
  // before the exception goes on.
  try {
    SyncProfileFromSoundType();
    SyncSoundTypeFromProfile();
    ActiveProfile.RegisterNotification(&ProfileChangedCallback, nullptr, &m_profileNotification);
    CurrentAppointmentBusyStatus.RegisterNotification(&ProfileChangedCallback, nullptr, &m_currentBusyNotification);
    AllDayAppointmentBusyStatus.RegisterNotification(&ProfileChangedCallback, nullptr, &m_allDayBusyNotification);
    CurrentRingtonePath.RegisterNotification(&SoundChangedCallback, nullptr, &m_ringtoneNotification);
  } catch (...) {
    CloseNotifications();
    throw;
  }
}

ProfileSyncMachineStatus::~ProfileSyncMachineStatus() { CloseNotifications(); }

void ProfileSyncMachineStatus::CloseNotifications() {
  for (HREGNOTIFY* notification :
       {&m_profileNotification, &m_currentBusyNotification, &m_allDayBusyNotification, &m_ringtoneNotification}) {
    // Nulling each handle lets this run from both the failed constructor and the destructor
    // without closing one twice.
    if (*notification != nullptr) RegistryCloseNotification(*notification);
    *notification = nullptr;
  }
}

void ProfileSyncMachineStatus::SoundChangedCallback(HREGNOTIFY, void*, const BYTE*, DWORD) {
  // Without a dispatcher (the application is going) no temporary can be
  // built: the change is let go.
  try {
    SyncProfileFromSoundType();
  } catch (...) {
  }
}

void ProfileSyncMachineStatus::ProfileChangedCallback(HREGNOTIFY, void*, const BYTE*, DWORD) {
  try {
    SyncSoundTypeFromProfile();
  } catch (...) {
  }
}

void ProfileSyncMachineStatus::SyncProfileFromSoundType() {
  MachineStatus status;
  const Profile::Value profile = status.ActiveProfile.GetValue();
  SNDFILEINFO sound{};
  if (FAILED(SndGetSound(SND_EVENT_ALL, &sound))) return;
  if (sound.sstType == SND_SOUNDTYPE_NONE && profile != Profile::Silent) {
    status.ActiveProfile.SetValue(Profile::Silent);
    return;
  }
  // Automatic sets the sound type itself, so vibrate or on is left alone there; only no sound at
  // all overrides it.
  if (profile == Profile::Automatic) return;
  if (sound.sstType == SND_SOUNDTYPE_VIBRATE && profile != Profile::Vibrate) {
    status.ActiveProfile.SetValue(Profile::Vibrate);
  } else if (sound.sstType == SND_SOUNDTYPE_ON && profile != Profile::Normal) {
    status.ActiveProfile.SetValue(Profile::Normal);
  }
}

void ProfileSyncMachineStatus::SyncSoundTypeFromProfile() {
  MachineStatus status;
  if (status.ActiveProfile.GetValue() != Profile::Automatic) return;
  const DWORD wanted =
      IsBusy(status.CurrentAppointmentBusyStatus.GetValue()) || IsBusy(status.AllDayAppointmentBusyStatus.GetValue())
          ? SND_SOUNDTYPE_VIBRATE
          : SND_SOUNDTYPE_ON;
  ChangeSoundType(wanted);
}

}  // namespace Velora::Services
