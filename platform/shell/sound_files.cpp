/*
 * Builds the ring-tone choice list: the two fixed entries, then each requested folder's sound
 * files sorted by name. They are copied into one ce::LocalAlloc array of SNDFILEINFO, which passes
 * to the caller together with its count.
 */
#include "platform/shell/sound_files.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <vector>

#include "platform/ce/files/paths.h"
#include "platform/ce/kernel/local_memory.h"
#include "platform/ce/text.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::u16string path;
  std::u16string name;
  DWORD type;
};

constexpr std::array<std::u16string_view, 4> kSoundExtensions = {u".wav", u".mp3", u".wma", u".mid"};

bool IsSoundFile(const std::u16string& fileName) {
  const size_t dot = fileName.rfind(u'.');
  // A dot at 0, as in ".wav", leaves no name and does not count; the extension is compared after
  // ASCII folding, so "Ring.WAV" counts.
  if (dot == std::u16string::npos || dot == 0) return false;
  const std::u16string extension = ce::FoldAscii(std::u16string_view(fileName).substr(dot));
  return std::ranges::find(kSoundExtensions, extension) != kSoundExtensions.end();
}

// The folder's sound files, by name; a missing folder has none.
void AddFolder(const char16_t* folder, std::vector<Entry>& entries) {
  const std::optional<fs::path> host = ce::MapPath(folder);
  if (!host) return;
  std::error_code ec;
  std::vector<std::u16string> names;
  // Listing stops at the first error with whatever was gathered, and a folder that cannot be
  // opened adds nothing.
  for (fs::directory_iterator it(*host, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // Folders and other non-regular entries are skipped, and so is any name that is not valid
    // UTF-8.
    if (!it->is_regular_file(ec)) continue;
    const std::optional<std::u16string> name = ce::TryUtf8ToUtf16(it->path().filename().string());
    if (name && IsSoundFile(*name)) names.push_back(*name);
  }
  // Sorted by UTF-16 unit values, so capitals come first: "Zed" before "alpha".
  std::ranges::sort(names);
  for (const std::u16string& name : names) {
    // The display name ends at the last dot: "Old.Phone.wav" shows "Old.Phone".
    entries.push_back({std::u16string(folder) + u"\\" + name, name.substr(0, name.rfind(u'.')), SND_SOUNDTYPE_FILE});
  }
}

void CopyField(const std::u16string& text, char16_t (&field)[MAX_PATH]) {
  std::copy_n(text.begin(), std::min<size_t>(text.size(), MAX_PATH - 1), field);
}

}  // namespace

HRESULT SndGetSoundFileList(DWORD event, DWORD locations, SNDFILEINFO** list, int* count) {
  if (event != SND_EVENT_RINGTONE_LINE1 || list == nullptr || count == nullptr) return E_INVALIDARG;
  // The fixed entries carry an empty path, so the array always holds at least two records.
  std::vector<Entry> entries = {{u"", u"None", SND_SOUNDTYPE_NONE}, {u"", u"Vibrate", SND_SOUNDTYPE_VIBRATE}};
  if ((locations & SND_LOCATION_ROM) != 0) AddFolder(kPhoneRingsFolder, entries);
  if ((locations & SND_LOCATION_USER) != 0) AddFolder(kUserRingtonesFolder, entries);
  auto* records = static_cast<SNDFILEINFO*>(ce::LocalAlloc(entries.size() * sizeof(SNDFILEINFO)));
  if (records == nullptr) return E_OUTOFMEMORY;
  for (size_t i = 0; i < entries.size(); ++i) {
    CopyField(entries[i].path, records[i].szPathName);
    CopyField(entries[i].name, records[i].szDisplayName);
    records[i].sstType = entries[i].type;
  }
  *list = records;
  *count = static_cast<int>(entries.size());
  return S_OK;
}
