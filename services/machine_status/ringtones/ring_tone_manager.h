// The ring tones of the phone line for scripts: the list the phone offers,
// the current tone, and a preview of one tone at a time through the shell's
// sound player. UI thread only. No decoder library is loaded: the device has
// none, and the player needs none.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "platform/shell/sound_player.h"
#include "services/machine_status/ringtones/ring_tone.h"

namespace Velora::Services::Ringtones {

class RingToneManager {
 public:
  RingToneManager() = default;
  // Stops a preview still open.
  ~RingToneManager();
  RingToneManager(const RingToneManager&) = delete;
  RingToneManager& operator=(const RingToneManager&) = delete;

  // The sound files the phone offers for the ring tone, in the phone's
  // order; entries that are no file ("None", "Vibrate") are left out. Empty
  // when the phone cannot list them.
  boost::intrusive_ptr<RingToneCollection> GetAllRingtones();
  // Both strings empty when the phone cannot say.
  RingTone GetCurrentRingtone();
  // Makes the tone's file the ring tone. A path of MAX_PATH units or more
  // does not fit the phone's record: nothing is set, the current tone stays,
  // and the refusal is logged.
  void SetCurrentRingtone(const RingTone& tone);
  // Closes the preview still open, then opens and plays the tone's file; a
  // file that cannot be opened plays nothing.
  void PlayRingtone(const RingTone& tone);
  // Closes the open preview and stops the process's sounds; with nothing
  // open it only logs that it is done.
  void StopPlayingRingtone();

 private:
  HSOUND m_sound = nullptr;  // the open preview, null when none
};

}  // namespace Velora::Services::Ringtones
