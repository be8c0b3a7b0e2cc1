/*
 * Keeps the list of storage names the song views read: entry 0 is fixed at construction, and
 * CallBack_ModifyStorageNames gathers a semicolon-separated text, from the notification's bytes or
 * else from the registry, into a local buffer and hands it to setNames, which rebuilds the entries
 * from 1 on.
 */
#include "services/media/library/song_tables.h"

#include <algorithm>
#include <cstring>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/velora_assert.h"
#include "services/media/audio_manager_mailbox.h"
#include "services/media/library/mvdb_trace.h"

namespace Velora::Services::Melvane {
namespace {

constexpr char16_t kDevice[] = u"device";
constexpr DWORD kValueBuffer = 512;

}  // namespace

SongTables::SongTables() {
  std::memset(names_, 0, sizeof names_);
  std::copy(std::begin(kDevice), std::end(kDevice), names_[0]);
}

void SongTables::CallBack_ModifyStorageNames(const BYTE* data, DWORD size) {
  // The views read the names on the UI thread; they change there alone.
  VELORA_ASSERT(OnUiThread());
  TraceMvdb(u"SongTables::CallBack_ModifyStorageNames()");
  // 512 bytes hold 256 units; the extra zeroed unit stays after anything the registry or the copy
  // writes.
  char16_t text[kValueBuffer / sizeof(char16_t) + 1] = {};
  size_t units = 0;
  if (data != nullptr && size >= 2) {
    // Bytes become whole units, at most 256: a 7-byte value gives 3 units and its odd byte is
    // dropped.
    units = std::min<size_t>(size / 2, kValueBuffer / 2);
    std::memcpy(text, data, units * 2);
  } else {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMailboxKey, 0, 0, &key) != ERROR_SUCCESS) {
      TraceMvdb(u"SongTables::CallBack_ModifyStorageNames(): Failed to open registry key !");
    } else {
      DWORD type = REG_NONE;
      DWORD bytes = kValueBuffer;
      // A value longer than the buffer answers MORE_DATA and the names stay.
      const LONG read =
          RegQueryValueExW(key, kAvailableStorageCard, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
      RegCloseKey(key);
      if (read != ERROR_SUCCESS || type != REG_SZ || bytes < 2) {
        TraceMvdb(u"SongTables::CallBack_ModifyStorageNames(): Failed to query registry value !");
      } else {
        units = bytes / 2;
      }
    }
  }
  if (units == 0) {
    TraceMvdb(u"SongTables::CallBack_ModifyStorageNames(): Failed to get registry value !");
    return;
  }
  // The value is read up to its terminator, whether or not it carries one.
  setNames(std::u16string_view(text, units).substr(0, std::u16string_view(text, units).find(u'\0')));
}

void SongTables::setNames(std::u16string_view text) {
  // Entries past the new count keep their old text, but count() hides them.
  count_ = 1;
  size_t start = 0;
  while (count_ < kMaxStorages) {
    const size_t end = text.find(u';', start);
    if (end == std::u16string_view::npos) break;
    const std::u16string_view name = text.substr(start, end - start);
    start = end + 1;
    // A skipped name takes no entry; an empty name, as in "SD;;", still takes one.
    if (name.size() >= kNameUnits - 1) continue;
    // Clearing first leaves no tail of a longer earlier name. Example: "SD;USB;x" fills entries 1
    // and 2, count becomes 3, and x is ignored.
    std::fill(std::begin(names_[count_]), std::end(names_[count_]), u'\0');
    std::copy(name.begin(), name.end(), names_[count_]);
    TraceMvdb(u"%u %s %u", count_, name, name.size());
    ++count_;
  }
}

}  // namespace Velora::Services::Melvane
