#include "platform/cedb/cedb.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/phone/call_log_table.h"

namespace {

constexpr std::u16string_view kPimVolume = u"\\pim.vol";
constexpr std::u16string_view kCallLogDatabase = u"clog.db";

// A mounted volume: the contact store's, or a file under cedb/.
struct Volume {
  bool pim = false;
  std::filesystem::path file;
};

// Volumes stay mounted for the life of the process, as on the phone, where
// nothing here unmounts them; a volume's number is its place plus one.
ce::Mutex g_volumesMutex;
std::vector<Volume> g_volumes GUARDED_BY(g_volumesMutex);

std::optional<Volume> FindVolume(const CEGUID* guid) {
  if (guid == nullptr) return std::nullopt;
  ce::MutexLock lock(g_volumesMutex);
  if (guid->Data1 == 0 || guid->Data1 > g_volumes.size()) return std::nullopt;
  return g_volumes[guid->Data1 - 1];
}

class Session final : public ce::KernelObject {
 public:
  explicit Session(Volume volume) : volume(std::move(volume)) {}
  const Volume volume;
};

// An open "clog.db": the records as they stood at opening and the current one.
class CallLogDatabase final : public ce::KernelObject {
 public:
  CallLogDatabase(std::shared_ptr<phone::CallLogTable> table, std::vector<int64_t> keys, bool autoAdvance)
      : table(std::move(table)), keys(std::move(keys)), autoAdvance(autoAdvance) {}
  const std::shared_ptr<phone::CallLogTable> table;
  const std::vector<int64_t> keys;
  const bool autoAdvance;
  size_t current = 0;
};

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

HANDLE FailHandle(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

CEOID FailRecord(DWORD error) {
  SetLastError(error);
  return 0;
}

// The host file of a volume's CE path under cedb/; none for a name whose
// components would climb out of it.
std::optional<std::filesystem::path> VolumeFile(std::u16string_view name) {
  std::filesystem::path file = ce::DeviceRoot() / "cedb";
  bool any = false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find(u'\\', start), name.size());
    const std::u16string_view component = name.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    if (component == u"." || component == u"..") return std::nullopt;
    file /= ce::Utf16ToUtf8(component);
    any = true;
  }
  if (!any) return std::nullopt;
  return file;
}

pim::CEPROPVAL Property(pim::CEPROPID id, const CALLLOGENTRY& entry) {
  if (id == kCallLogStartProperty) return {id, 0, entry.ftStartTime};
  if (id == kCallLogEndProperty) return {id, 0, entry.ftEndTime};
  return {id, pim::CEDB_PROPNOTFOUND, std::monostate{}};
}

}  // namespace

BOOL CeMountDBVolEx(CEGUID* guid, LPCWSTR name, DWORD creation) {
  if (guid == nullptr || name == nullptr || (creation != OPEN_EXISTING && creation != OPEN_ALWAYS)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const std::u16string_view volumeName(name);
  Volume volume;
  if (ce::EqualsIgnoringAsciiCase(volumeName, kPimVolume)) {
    volume.pim = true;
  } else {
    const auto file = VolumeFile(volumeName);
    if (!file) return Fail(ERROR_INVALID_PARAMETER);
    volume.file = *file;
    std::error_code error;
    if (!std::filesystem::exists(volume.file, error)) {
      if (creation == OPEN_EXISTING) return Fail(ERROR_FILE_NOT_FOUND);
      std::filesystem::create_directories(volume.file.parent_path(), error);
      if (!std::ofstream(volume.file, std::ios::binary)) return Fail(ERROR_CANTWRITE);
    }
  }
  ce::MutexLock lock(g_volumesMutex);
  g_volumes.push_back(std::move(volume));
  *guid = CEGUID{static_cast<DWORD>(g_volumes.size()), 0, 0, 0};
  return TRUE;
}

HANDLE CeCreateSession(const CEGUID* guid) {
  auto volume = FindVolume(guid);
  if (!volume) return FailHandle(ERROR_INVALID_PARAMETER);
  return ce::AddHandle(std::make_shared<Session>(std::move(*volume)));
}

HANDLE CeOpenDatabaseInSession(HANDLE sessionHandle, const CEGUID* guid, LPCWSTR name, DWORD flags) {
  const auto session = ce::FindHandleOf<Session>(sessionHandle);
  const auto volume = FindVolume(guid);
  if (!session || !volume || name == nullptr) return FailHandle(ERROR_INVALID_PARAMETER);
  if (!volume->pim || !ce::EqualsIgnoringAsciiCase(std::u16string_view(name), kCallLogDatabase)) {
    return FailHandle(ERROR_FILE_NOT_FOUND);
  }
  auto table = phone::CallLogTable::Current();
  if (!table) return FailHandle(ERROR_BADDB);
  auto keys = table->Keys();
  if (!keys) return FailHandle(ERROR_BADDB);
  return ce::AddHandle(
      std::make_shared<CallLogDatabase>(std::move(table), std::move(*keys), (flags & CEDB_AUTOINCREMENT) != 0));
}

CEOID CeSeekDatabaseEx(HANDLE databaseHandle, DWORD seekType, DWORD value, DWORD* index) {
  const auto database = ce::FindHandleOf<CallLogDatabase>(databaseHandle);
  if (!database || seekType != CEDB_SEEK_BEGINNING) return FailRecord(ERROR_INVALID_PARAMETER);
  if (value >= database->keys.size()) return FailRecord(ERROR_NO_MORE_ITEMS);
  database->current = value;
  if (index != nullptr) *index = value;
  return static_cast<CEOID>(database->keys[value]);
}

CEOID CeReadRecordPropsEx(HANDLE databaseHandle, std::span<const pim::CEPROPID> ids,
                          std::vector<pim::CEPROPVAL>* values) {
  const auto database = ce::FindHandleOf<CallLogDatabase>(databaseHandle);
  if (!database || values == nullptr) return FailRecord(ERROR_INVALID_PARAMETER);
  // A record deleted since the database was opened is passed over.
  CALLLOGENTRY entry;
  while (database->current < database->keys.size()) {
    const int64_t key = database->keys[database->current];
    const bool read = database->table->Read(key, &entry);
    if (database->autoAdvance || !read) ++database->current;
    if (!read) continue;
    values->clear();
    for (const pim::CEPROPID id : ids) values->push_back(Property(id, entry));
    return static_cast<CEOID>(key);
  }
  return FailRecord(ERROR_NO_MORE_ITEMS);
}

BOOL CeDeleteRecord(HANDLE databaseHandle, CEOID record) {
  const auto database = ce::FindHandleOf<CallLogDatabase>(databaseHandle);
  if (!database || record == 0) return Fail(ERROR_INVALID_PARAMETER);
  return database->table->Remove(record) ? TRUE : Fail(ERROR_FILE_NOT_FOUND);
}
