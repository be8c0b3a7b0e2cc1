/*
 * Turns stored registry values into sound properties. Volume DWORDs go through fixed scaling and
 * bit tests, and ring-mode and profile strings through exact matches. RingVolumeReader and
 * RingModeReader also consult other state, the ring category's InitVol and the phone's current
 * sound type.
 */
#include "services/machine_status/sound_readers.h"

#include <bit>
#include <memory>

#include "platform/shell/sound.h"
#include "services/machine_status/registryvalue.h"

namespace Velora::Services {
namespace {

// The single-precision 1/65535 the phone multiplies by.
const float kOneStep = std::bit_cast<float>(0x37800080u);

struct RingScript {
  const char16_t* script;
  RingModeType::Value mode;
};

// In the order they are tried: a script that holds another's text comes first.
constexpr RingScript kRingScripts[] = {
    {u"v3w3apw3r", RingModeType::VibrateThenRing},
    {u"av0pw3r", RingModeType::VibrateAndRing},
    {u"av3w3r", RingModeType::Vibrate},
    {u"apw3r", RingModeType::Ring},
    {u"c50apw3c150r", RingModeType::IncreasingRing},
    {u"p", RingModeType::RingOnce},
    {u"a", RingModeType::Silent},
};

}  // namespace

unsigned int VolumePercentReader(const unsigned int& stored) {
  // Only the low 16 bits count: for example 0x80008000 gives 32768 times 1/65535 times 100, about
  // 50.0008, truncated to 50.
  return static_cast<unsigned int>(static_cast<float>(stored & 0xFFFF) * kOneStep * 100.0f);
}

unsigned int RingVolumeReader(const unsigned int& stored) {
  const unsigned int percent = VolumePercentReader(stored);
  if (percent != 0) return percent;
  // Read fresh on each call; a missing InitVol reads 0, so the answer is 0, while InitVol 3 gives
  // 60.
  const RegistryValue<unsigned int> initialVolume(
      std::make_shared<RegistryKey>(HKEY_CURRENT_USER, u"ControlPanel\\SoundCategories\\Ring"), u"InitVol");
  return 20 * initialVolume.GetValue();
}

VolumeLevel::Value VolumeLevelReader(const unsigned int& stored) {
  // Bit 0 is tested first, so 0x10003 reads Soft, and 0x2 without bit 16 reads Mute.
  if ((stored & 0x1) != 0) return VolumeLevel::Soft;
  if ((stored & 0x10002) == 0x10002) return VolumeLevel::Loud;
  return VolumeLevel::Mute;
}

bool EventSoundsReader(const unsigned int& stored) { return (stored & 0x4) != 0; }

RingModeType::Value RingModeReader(const Velora::string& stored) {
  // Matching is exact; an unknown or empty script stays None unless the sound type below overrides
  // it.
  RingModeType::Value mode = RingModeType::None;
  for (const RingScript& entry : kRingScripts) {
    if (stored == entry.script) {
      mode = entry.mode;
      break;
    }
  }
  SNDFILEINFO sound{};
  // When the sound type cannot be read, the script's mode stands.
  if (SUCCEEDED(SndGetSound(SND_EVENT_ALL, &sound))) {
    if (sound.sstType == SND_SOUNDTYPE_VIBRATE) return RingModeType::Vibrate;
    if (sound.sstType == SND_SOUNDTYPE_NONE) return RingModeType::Silent;
  }
  return mode;
}

Profile::Value ProfileReader(const Velora::string& stored) {
  if (stored == u"Silent") return Profile::Silent;
  if (stored == u"Vibrate") return Profile::Vibrate;
  if (stored == u"Automatic") return Profile::Automatic;
  // Normal also covers an empty or unknown name.
  return Profile::Normal;
}

}  // namespace Velora::Services
