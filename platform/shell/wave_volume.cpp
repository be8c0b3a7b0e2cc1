/*
 * Stores the volume for device 0 and journals it as eight hexadecimal digits; any other device is
 * refused before anything is written.
 */
#include "platform/shell/wave_volume.h"

#include <cstdio>
#include <string>

#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"
#include "platform/shell/sound.h"

namespace {

constexpr char16_t kWaveVolume[] = u"WaveVolume";

}  // namespace

MMRESULT waveOutSetVolume(UINT device, DWORD volume) {
  if (device != 0) return MMSYSERR_BADDEVICEID;
  if (FAILED(RegistrySetDWORD(HKEY_CURRENT_USER, kSoundStateKey, kWaveVolume, volume))) return MMSYSERR_ERROR;
  char hex[9];
  // Left 0x1234 and right 0xFFFF make 0xFFFF1234, journalled "FFFF1234"; nine bytes hold the eight
  // digits and snprintf's terminator, which the copy below leaves out.
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(volume));
  const std::u16string line = u"sound volume " + std::u16string(hex, hex + 8);
  return ce::AppendJournalLine(line) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}
