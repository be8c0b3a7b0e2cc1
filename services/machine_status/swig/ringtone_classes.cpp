/*
 * Exposes ring tones to scripts: a RingTone class whose two string fields are read and written
 * through member-pointer helpers, its collection and generator list classes, and a RingToneManager
 * bound method by method.
 */
#include "services/machine_status/swig/ringtone_classes.h"

#include "services/machine_status/ringtones/ring_tone_manager.h"
#include "swig/lists/collection_binding.h"
#include "swig/lists/generator_binding.h"

namespace Velora::Services::Ringtones {
namespace {

// Returns a copy of the chosen string field, so a script never holds a reference into the tone.
template <Velora::string RingTone::*Field>
Velora::string Get(const RingTone& tone) {
  return tone.*Field;
}

// The argument arrives by value and is moved in, so the tone keeps its own string.
template <Velora::string RingTone::*Field>
void Set(RingTone& tone, Velora::string text) {
  tone.*Field = std::move(text);
}

}  // namespace

// CurrentRingtone pairs the same getter and setter that are also bound as methods, so both forms
// reach the same calls.
void DeclareRingtones(velora::swig::Module& m) {
  using velora::swig::Function;
  constexpr const char* kNative = "Velora::Services::Ringtones::RingTone";
  m.Class<RingTone>("RingTone", kNative)
      .Constructor<>()
      .Attribute("DisplayName", Function<&Get<&RingTone::DisplayName>>, Function<&Set<&RingTone::DisplayName>>)
      .Attribute("FilePath", Function<&Get<&RingTone::FilePath>>, Function<&Set<&RingTone::FilePath>>);
  bindings::DeclareCollection<RingTone>(m, "RingTone", kNative);
  // The Base link lets a RingToneCollection object use the ICollection members declared just above
  // it.
  m.Class<RingToneCollection>("RingToneCollection", "Velora::Services::Ringtones::RingToneCollection")
      .Base<ICollection<RingTone>>();
  bindings::GeneratorBinding<RingTone>::Declare(m, "RingTone", kNative);
  m.Class<RingToneManager>("RingToneManager", "Velora::Services::Ringtones::RingToneManager")
      .Constructor<>()
      .Method<&RingToneManager::GetAllRingtones>("GetAllRingtones")
      .Method<&RingToneManager::GetCurrentRingtone>("GetCurrentRingtone")
      .Method<&RingToneManager::SetCurrentRingtone>("SetCurrentRingtone")
      .Method<&RingToneManager::PlayRingtone>("PlayRingtone")
      .Method<&RingToneManager::StopPlayingRingtone>("StopPlayingRingtone")
      .Attribute<&RingToneManager::GetCurrentRingtone, &RingToneManager::SetCurrentRingtone>("CurrentRingtone");
}

}  // namespace Velora::Services::Ringtones
