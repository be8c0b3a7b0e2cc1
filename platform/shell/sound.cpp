/*
 * Keeps the sound type and ring tone as values under kSoundStateKey in HKEY_CURRENT_USER and
 * copies them between the registry and SNDFILEINFO records. Each successful set ends with
 * RewriteRingToneSound, which copies the stored ring-tone path into "Sound" under kRingToneKey.
 * Failed reads count as empty text, and record fields are truncated to MAX_PATH - 1 units and
 * terminated.
 */
#include "platform/shell/sound.h"

#include <algorithm>
#include <string>

#include "platform/ce/registry/registry.h"

namespace {

constexpr char16_t kAllSoundsType[] = u"AllSoundsType";
constexpr char16_t kRingTonePath[] = u"RingTonePath";
constexpr char16_t kRingToneName[] = u"RingToneName";
constexpr char16_t kSound[] = u"Sound";

std::u16string ReadText(const char16_t* name) {
  std::u16string text;
  // Any failed read, a missing value included, becomes empty text, so event 1 of SndGetSound
  // reports no registry error.
  if (FAILED(ce::RegistryReadString(HKEY_CURRENT_USER, kSoundStateKey, name, &text))) text.clear();
  return text;
}

void CopyText(const std::u16string& text, char16_t (&field)[MAX_PATH]) {
  const size_t length = std::min<size_t>(text.size(), MAX_PATH - 1);
  // The whole field is zeroed first, so the copy is terminated and a shorter text leaves nothing
  // of earlier contents.
  std::fill(std::begin(field), std::end(field), u'\0');
  std::copy_n(text.begin(), length, field);
}

std::u16string FieldText(const char16_t (&field)[MAX_PATH]) {
  // Stops at the first NUL, or at the field's end when there is none, so an unterminated field
  // never reads past MAX_PATH units.
  return std::u16string(field, std::find(std::begin(field), std::end(field), u'\0'));
}

// The file name without folder and extension, as the phone names a tone
// given without a name.
std::u16string FileTitle(const std::u16string& path) {
  // When there is no backslash, npos + 1 wraps to 0 and the title starts at the beginning.
  const size_t start = path.find_last_of(u'\\') + 1;
  const size_t dot = path.rfind(u'.');
  // "\\Windows\\Rings\\Chime.wav" gives "Chime"; "\\a.b\\tone" gives "tone" because a dot before
  // the last backslash is ignored.
  return path.substr(start, dot == std::u16string::npos || dot < start ? std::u16string::npos : dot - start);
}

// Tells the phone's programs that the sounds changed.
HRESULT RewriteRingToneSound() {
  // Written on every successful set, event 0 included, and also when the stored path is empty.
  return RegistrySetString(HKEY_CURRENT_USER, kRingToneKey, kSound, ReadText(kRingTonePath).c_str());
}

}  // namespace

HRESULT SndGetSound(DWORD event, SNDFILEINFO* info) {
  if (info == nullptr) return E_INVALIDARG;
  if (event == SND_EVENT_ALL) {
    DWORD type = SND_SOUNDTYPE_ON;
    const HRESULT hr = RegistryGetDWORD(HKEY_CURRENT_USER, kSoundStateKey, kAllSoundsType, &type);
    // A missing value is not an error, and type then starts as SND_SOUNDTYPE_ON; any other failure
    // is returned.
    if (FAILED(hr) && hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) return hr;
    *info = SNDFILEINFO{};
    info->sstType = type;
    return S_OK;
  }
  if (event == SND_EVENT_RINGTONE_LINE1) {
    CopyText(ReadText(kRingTonePath), info->szPathName);
    CopyText(ReadText(kRingToneName), info->szDisplayName);
    info->sstType = SND_SOUNDTYPE_FILE;
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT SndSetSound(DWORD event, const SNDFILEINFO* info, BOOL) {
  if (info == nullptr) return E_INVALIDARG;
  HRESULT hr = E_INVALIDARG;
  if (event == SND_EVENT_ALL) {
    // SND_SOUNDTYPE_FILE and unknown types are refused for event 0 before anything is written.
    if (info->sstType != SND_SOUNDTYPE_ON && info->sstType != SND_SOUNDTYPE_VIBRATE &&
        info->sstType != SND_SOUNDTYPE_NONE) {
      return E_INVALIDARG;
    }
    hr = RegistrySetDWORD(HKEY_CURRENT_USER, kSoundStateKey, kAllSoundsType, info->sstType);
  } else if (event == SND_EVENT_RINGTONE_LINE1) {
    const std::u16string path = FieldText(info->szPathName);
    std::u16string name = FieldText(info->szDisplayName);
    if (name.empty()) name = FileTitle(path);
    hr = RegistrySetString(HKEY_CURRENT_USER, kSoundStateKey, kRingTonePath, path.c_str());
    // The name is written only once the path was stored.
    if (SUCCEEDED(hr)) hr = RegistrySetString(HKEY_CURRENT_USER, kSoundStateKey, kRingToneName, name.c_str());
  }
  // An unknown event leaves hr at E_INVALIDARG, so nothing is rewritten; otherwise the rewrite's
  // result becomes the answer.
  return FAILED(hr) ? hr : RewriteRingToneSound();
}
