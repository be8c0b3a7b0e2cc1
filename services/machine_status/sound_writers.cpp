/*
 * Turns requested sound properties into stored values and platform changes. Unconverters compute
 * what is stored. Setters write the shell's saved volume levels, the ring category's InitVol,
 * notification Options bits and the phone's sound type through ChangeSoundType. Ring-mode and
 * profile requests are looked up in tables whose texts are the ones the readers match, and an
 * unlisted value throws a TextException. Setting a ring mode or a nonzero ring volume also
 * switches the phone's sound type to on, as the Normal profile does.
 */
#include "services/machine_status/sound_writers.h"

#include <algorithm>
#include <cstdint>

#include "foundation/base/text_exception.h"
#include "foundation/io/registry_key.h"
#include "platform/ce/registry/registry.h"
#include "platform/shell/sound.h"
#include "platform/shell/wave_volume.h"
#include "services/machine_status/registryvalue.h"

namespace Velora::Services {
namespace {

constexpr char16_t kShellOverrides[] = u"ControlPanel\\Notifications\\ShellOverrides";
constexpr char16_t kRingCategory[] = u"ControlPanel\\SoundCategories\\Ring";
constexpr char16_t kNotifications[] = u"ControlPanel\\Notifications";

// The notification classes whose sounds turning event sounds on restores.
constexpr const char16_t* kSoundedNotifications[] = {
    u"ControlPanel\\Notifications\\{F55615D6-D29E-4db8-8C75-98125D1A7253}",
    u"ControlPanel\\Notifications\\{DDBD3B44-80B0-4b24-9DC4-839FEA6E559E}",
    u"ControlPanel\\Notifications\\{A877D661-239C-47a7-9304-0D347F580408}",
    u"ControlPanel\\Notifications\\{A877D65B-239C-47a7-9304-0D347F580408}",
    u"ControlPanel\\Notifications\\{15F11F90-8A5F-454c-89FC-BA9B7AAB0CAD}",
};

struct RingScript {
  RingModeType::Value mode;
  const char16_t* script;
};

// Each mode writes the script RingModeReader maps back to it; None has no entry, so requesting it
// throws.
constexpr RingScript kRingScripts[] = {
    {RingModeType::Silent, u"a"},
    {RingModeType::Ring, u"apw3r"},
    {RingModeType::Vibrate, u"av3w3r"},
    {RingModeType::VibrateThenRing, u"v3w3apw3r"},
    {RingModeType::VibrateAndRing, u"av0pw3r"},
    {RingModeType::IncreasingRing, u"c50apw3c150r"},
    {RingModeType::RingOnce, u"p"},
};

struct ProfileName {
  Profile::Value profile;
  const char16_t* name;
};

constexpr ProfileName kProfileNames[] = {
    {Profile::Normal, u"Normal"},
    {Profile::Silent, u"Silent"},
    {Profile::Vibrate, u"Vibrate"},
    {Profile::Automatic, u"Automatic"},
};

const char16_t* RingScriptOf(RingModeType::Value mode) {
  for (const RingScript& entry : kRingScripts) {
    if (entry.mode == mode) return entry.script;
  }
  throw TextException("Unexpected RingModeType value");
}

const char16_t* ProfileNameOf(Profile::Value profile) {
  for (const ProfileName& entry : kProfileNames) {
    if (entry.profile == profile) return entry.name;
  }
  throw TextException("Unexpected Profile value");
}

// A percentage as the phone takes it: negative (as a signed number) is 0,
// above 100 is 100.
unsigned int ClampPercent(unsigned int requested) {
  // Read as signed so that a value that came from a negative number, for example 0xFFFFFFFF,
  // becomes 0 and not 100.
  if (static_cast<int32_t>(requested) < 0) return 0;
  return std::min(requested, 100u);
}

unsigned int ChannelVolume(unsigned int percent) {
  // 100 gives 65535; 50 gives 32767.5, truncated to 32767.
  return static_cast<unsigned int>(static_cast<double>(percent) * 0.01 * 65535.0);
}

// The shell's saved level 0..15 in all eight nibbles; any sound at all keeps
// at least level 1.
unsigned int SavedLevel(unsigned int percent) {
  // For example 50 gives 7.50075, truncated to 7 and stored as 0x77777777; 1 gives about 0.15,
  // raised to 1; 100 gives 15.
  unsigned int level = static_cast<unsigned int>(static_cast<double>(percent) * 0.15001500150015);
  level = std::min(level, 15u);
  if (level == 0 && percent > 0) level = 1;
  return level * 0x11111111u;
}

void WriteDword(const char16_t* subKey, const char16_t* name, unsigned int value) {
  RegistryKey(HKEY_CURRENT_USER, subKey).WriteDword(name, value);
}

void ChangeNotificationOptions(const Velora::string& subKey, bool soundOn) {
  RegistryKey key(HKEY_CURRENT_USER, subKey);
  uint32_t options = 0;
  // A missing Options counts as 0, so sounding a class that has none stores just bit 0.
  if (!key.ReadDword(u"Options", options)) options = 0;
  key.WriteDword(u"Options", soundOn ? options | 0x1u : options & ~0x1u);
}

void SilenceEveryNotification() {
  HKEY notifications = nullptr;
  // When the Notifications key cannot be opened, nothing is silenced and the caller sees no error.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kNotifications, 0, KEY_READ, &notifications) != ERROR_SUCCESS) return;
  DWORD count = 0;
  if (RegQueryInfoKeyW(notifications,
                       nullptr,
                       nullptr,
                       nullptr,
                       &count,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr) == ERROR_SUCCESS) {
    // The subkey count is taken once; writing Options adds no subkeys, so the indices stay valid
    // while enumerating.
    for (DWORD index = 0; index < count; ++index) {
      char16_t name[257];
      // The size is in characters and comes back as the name's length without its terminator; an
      // entry that fails, for example a name too long, is skipped.
      DWORD size = 257;
      if (RegEnumKeyExW(notifications, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        continue;
      }
      ChangeNotificationOptions(Velora::string(kNotifications) + u"\\" + Velora::string(name, size), false);
    }
  }
  RegCloseKey(notifications);
}

}  // namespace

unsigned int VolumePercentUnconverter(const unsigned int&, const unsigned int& requested) {
  const unsigned int v = ChannelVolume(ClampPercent(requested));
  // The same level goes into both 16-bit halves, so 50 gives 0x7FFF7FFF.
  return v | v << 16;
}

void SystemVolumeSetter(const unsigned int& requested) {
  const unsigned int percent = ClampPercent(requested);
  const unsigned int v = ChannelVolume(percent);
  waveOutSetVolume(0, v | v << 16);
  WriteDword(kShellOverrides, u"SavedVolume", SavedLevel(percent));
}

void RingVolumeSetter(const unsigned int& requested) {
  const unsigned int percent = ClampPercent(requested);
  RegistryValue<unsigned int> initialVolume(std::make_shared<RegistryKey>(HKEY_CURRENT_USER, kRingCategory),
                                            u"InitVol");
  // InitVol counts steps of 20 percent: 10 gives 1 rather than 0, 50 gives 2, 100 gives 5, and 0
  // stays 0.
  initialVolume.SetValue(percent > 0 && percent < 20 ? 1 : percent / 20);
  RegistryValue<unsigned int> savedRinger(std::make_shared<RegistryKey>(HKEY_CURRENT_USER, kShellOverrides),
                                          u"SavedRingerVolume");
  savedRinger.SetValue(SavedLevel(percent));
  // Only a nonzero volume switches the sound type back on; a volume of 0 leaves it as it is.
  if (percent > 0) ProfileSetter(Profile::Normal);
}

unsigned int VolumeLevelUnconverter(const unsigned int&, const VolumeLevel::Value& requested) {
  switch (requested) {
    case VolumeLevel::Mute: return 0;
    case VolumeLevel::Soft: return 1;
    case VolumeLevel::Loud: return 0x10002;
    default: throw TextException("Unexpected VolumeLevel value");
  }
}

unsigned int EventSoundsUnconverter(const unsigned int& stored, const bool& requested) {
  // Setting keeps every other bit; clearing keeps only bits 0 and 1, so 0x10006 becomes 0x2.
  return requested ? stored | 0x4u : stored & 0x3u;
}

void EventSoundsSetter(const bool& requested) {
  // Turning sounds off clears bit 0 under every notification class, while turning them on sets it
  // only for the listed ones.
  if (!requested) {
    SilenceEveryNotification();
    return;
  }
  for (const char16_t* subKey : kSoundedNotifications) ChangeNotificationOptions(subKey, true);
}

Velora::string RingModeUnconverter(const Velora::string&, const RingModeType::Value& requested) {
  return RingScriptOf(requested);
}

void RingModeSetter(const RingModeType::Value& requested) {
  // Called only so that an unknown mode throws before the sound type changes.
  RingScriptOf(requested);
  ProfileSetter(Profile::Normal);
}

Velora::string ProfileUnconverter(const Velora::string&, const Profile::Value& requested) {
  return ProfileNameOf(requested);
}

void ProfileSetter(const Profile::Value& requested) {
  ProfileNameOf(requested);
  // Automatic passes the check but changes no sound type.
  if (requested == Profile::Automatic) return;
  const DWORD wanted = requested == Profile::Silent    ? SND_SOUNDTYPE_NONE
                       : requested == Profile::Vibrate ? SND_SOUNDTYPE_VIBRATE
                                                       : SND_SOUNDTYPE_ON;
  ChangeSoundType(wanted);
}

void ChangeSoundType(unsigned int wanted) {
  SNDFILEINFO sound{};
  if (FAILED(SndGetSound(SND_EVENT_ALL, &sound))) return;
  // Skips the write when the type already matches; a failed read changes nothing.
  if (sound.sstType == wanted) return;
  SNDFILEINFO record{};
  record.sstType = wanted;
  SndSetSound(SND_EVENT_ALL, &record, FALSE);
}

}  // namespace Velora::Services
