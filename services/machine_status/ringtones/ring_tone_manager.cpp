/*
 * Wraps the shell's sound calls for the first line's ring tone. Listing and reading copy the
 * platform's fixed-size records into RingTone strings through FieldText, and setting builds such a
 * record from the tone's path. Previewing keeps at most one open handle in m_sound.
 * StopPlayingRingtone, also run by the destructor, asserts the UI thread, so destroying the
 * manager must happen there too.
 */
#include "services/machine_status/ringtones/ring_tone_manager.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "foundation/dispatch/ui_thread.h"
#include "foundation/log/log_level.h"
#include "platform/ce/kernel/local_memory.h"
#include "platform/ce/velora_assert.h"
#include "platform/shell/sound.h"
#include "platform/shell/sound_files.h"
#include "services/machine_status/ringtones/ringtones_log.h"

namespace Velora::Services::Ringtones {
namespace {

void Trace(const char16_t* text) {
  RingtonesLog().Line(Log::Level::kTrace, [text](Log::LogStream& line) { line << text; });
}

// The text up to the first NUL; a field with none gives all MAX_PATH units, so an unterminated
// record is never read past its array.
Velora::string FieldText(const char16_t (&field)[MAX_PATH]) {
  return Velora::string(field, static_cast<int32_t>(std::find(std::begin(field), std::end(field), u'\0') - field));
}

}  // namespace

RingToneManager::~RingToneManager() { StopPlayingRingtone(); }

boost::intrusive_ptr<RingToneCollection> RingToneManager::GetAllRingtones() {
  VELORA_ASSERT(OnUiThread());
  auto tones = std::make_shared<std::vector<RingTone>>();
  SNDFILEINFO* records = nullptr;
  int count = 0;
  // On success the platform hands back an allocated records array, freed with LocalFree only on
  // that path; a failed call returns an empty collection.
  if (SUCCEEDED(SndGetSoundFileList(SND_EVENT_RINGTONE_LINE1, SND_LOCATION_ALL, &records, &count))) {
    for (int i = 0; i < count; ++i) {
      if (records[i].sstType != SND_SOUNDTYPE_FILE) continue;
      tones->push_back({FieldText(records[i].szDisplayName), FieldText(records[i].szPathName)});
    }
    LocalFree(records);
  }
  return boost::intrusive_ptr<RingToneCollection>(new RingToneCollection(std::move(tones)));
}

RingTone RingToneManager::GetCurrentRingtone() {
  VELORA_ASSERT(OnUiThread());
  Trace(u"Ringtones: GetCurrentRingtone\n");
  SNDFILEINFO record{};
  if (FAILED(SndGetSound(SND_EVENT_RINGTONE_LINE1, &record))) return {};
  return {FieldText(record.szDisplayName), FieldText(record.szPathName)};
}

void RingToneManager::SetCurrentRingtone(const RingTone& tone) {
  VELORA_ASSERT(OnUiThread());
  Trace(u"Ringtones: SetCurrentRingtone\n");
  const std::u16string_view path = tone.FilePath.view();
  // A path of exactly MAX_PATH units is refused as well, because the zeroed record must keep its
  // last unit as the terminator.
  if (path.size() >= MAX_PATH) {
    RingtonesLog().Line(Log::Level::kError, [&](Log::LogStream& line) {
      line << u"Ringtones: SetCurrentRingtone refused a path of " << static_cast<uint32_t>(path.size()) << u" units\n";
    });
    return;
  }
  // Only the path and the type are filled in; the display name stays empty, and the zeroed record
  // ends the copied path with NUL.
  SNDFILEINFO record{};
  std::ranges::copy(path, record.szPathName);
  record.sstType = SND_SOUNDTYPE_FILE;
  SndSetSound(SND_EVENT_RINGTONE_LINE1, &record, FALSE);
}

void RingToneManager::PlayRingtone(const RingTone& tone) {
  VELORA_ASSERT(OnUiThread());
  RingtonesLog().Line(Log::Level::kTrace,
                      [&](Log::LogStream& line) { line << u"Ringtones: Playing " << tone.FilePath << u"\n"; });
  // After StopPlayingRingtone m_sound is null, so a failed open below leaves nothing open rather
  // than a stale handle.
  if (m_sound != nullptr) StopPlayingRingtone();
  Trace(u"Ringtones: SndOpen\n");
  HSOUND opened = nullptr;
  if (SUCCEEDED(SndOpen(tone.FilePath.c_str(), &opened))) {
    m_sound = opened;
    Trace(u"Ringtones: SndPlayAsync\n");
    SndPlayAsync(m_sound, 0);
  }
  Trace(u"Ringtones: Done PlayRington\n");
}

void RingToneManager::StopPlayingRingtone() {
  VELORA_ASSERT(OnUiThread());
  if (m_sound != nullptr) {
    Trace(u"Ringtones: SndClose\n");
    // The handle is cleared before the process-wide stop, so a repeated call finds nothing open
    // and only logs.
    SndClose(m_sound);
    m_sound = nullptr;
    Trace(u"Ringtones: SndStop\n");
    SndStop(SND_SCOPE_PROCESS, nullptr);
  }
  Trace(u"Ringtones: Done StopPlayingRingtone\n");
}

}  // namespace Velora::Services::Ringtones
