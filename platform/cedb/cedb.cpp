/*
 * Maps the device's database calls onto two kinds of volume: files under the device root's cedb/
 * folder, reached through cedb::VolumeFile connections and cedb::PropertyDatabase handles, and the
 * contact store's volume, whose only database here is the phone's call log. A volume is mounted
 * first (CeMountDBVolEx), which fills a CEGUID whose Data1 is the volume's number. Sessions and
 * databases are then opened by that number and returned as kernel handles. Each handle keeps its
 * volume's number, and the calls on a cedb/ database check that the volume is still mounted, so
 * unmounting cuts off handles already open. All threads share the mount table under
 * g_volumesMutex.
 */
#include "platform/cedb/cedb.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errno_errors.h"
#include "platform/ce/errors.h"
#include "platform/ce/files/device_root.h"
#include "platform/ce/files/private_folder.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "platform/ce/text.h"
#include "platform/cedb/property_database.h"
#include "platform/cedb/volume_file.h"
#include "platform/phone/call_log_table.h"

namespace {

// Compared ignoring ASCII case; any other name is taken as a path under cedb/.
constexpr std::u16string_view kPimVolume = u"\\pim.vol";
constexpr std::u16string_view kCallLogDatabase = u"clog.db";

// A mounted volume: the contact store's, or a file under cedb/.
struct Volume {
  // True for the contact store's volume, which has no file; file then stays empty.
  bool pim = false;
  std::filesystem::path file;
  // Cleared by CeUnmountDBVol; the entry itself stays in g_volumes.
  bool mounted = true;
};

// A volume's number is its place plus one; an unmounted volume keeps its
// place, so that its number is never given to another.
ce::Mutex g_volumesMutex;
std::vector<Volume> g_volumes GUARDED_BY(g_volumesMutex);

// Copies the entry out under the lock, so the caller can use it after the lock is released. A null
// guid, number 0, a number past the end or an unmounted entry gives nothing.
std::optional<Volume> FindVolume(const CEGUID* guid) {
  if (guid == nullptr) return std::nullopt;
  ce::MutexLock lock(g_volumesMutex);
  if (guid->Data1 == 0 || guid->Data1 > g_volumes.size() || !g_volumes[guid->Data1 - 1].mounted) return std::nullopt;
  return g_volumes[guid->Data1 - 1];
}

// Checks a number kept by a session or database handle, so a handle stops working after an
// unmount; a remount gets a new number, so old handles do not come back.
bool IsMounted(DWORD number) {
  ce::MutexLock lock(g_volumesMutex);
  return number != 0 && number <= g_volumes.size() && g_volumes[number - 1].mounted;
}

// A session: on a volume of cedb/ its own connection, which every database
// opened in the session shares, with its transaction.
class Session final : public ce::KernelObject {
 public:
  // file is null for a session on the contact store's volume; number is the volume's number when
  // the session was made.
  Session(Volume volume, DWORD number, std::shared_ptr<cedb::VolumeFile> file)
      : volume(std::move(volume)), number(number), file(std::move(file)) {}
  const Volume volume;
  const DWORD number;
  const std::shared_ptr<cedb::VolumeFile> file;
};

// An open "clog.db": the records as they stood at opening and the current one.
class CallLogDatabase final : public ce::KernelObject {
 public:
  CallLogDatabase(std::shared_ptr<phone::CallLogTable> table, std::vector<int64_t> keys, bool autoAdvance)
      : table(std::move(table)), keys(std::move(keys)), autoAdvance(autoAdvance) {}
  const std::shared_ptr<phone::CallLogTable> table;
  // Snapshot of the record keys taken at opening: records added later are not seen.
  const std::vector<int64_t> keys;
  const bool autoAdvance;
  // Index into keys of the record the next read starts from; set by seeking and moved forward by
  // reading.
  size_t current = 0;
};

// These three set the last error and return each type's failure value: FALSE,
// INVALID_HANDLE_VALUE, or record 0.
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
  // Splits the name on backslashes and skips empty components from a leading, doubled or trailing
  // separator. For u"\\data\\app.db" the result is <device root>/cedb/data/app.db; u"\\" or u""
  // gives nothing, having no component.
  while (start <= name.size()) {
    const size_t end = std::min(name.find(u'\\', start), name.size());
    const std::u16string_view component = name.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    // Rejecting these keeps the file inside cedb/.
    if (component == u"." || component == u"..") return std::nullopt;
    file /= ce::Utf16ToUtf8(component);
    any = true;
  }
  if (!any) return std::nullopt;
  return file;
}

// The connection of databases opened without a session, kept by each thread
// for the volume it used last: a connection made and closed per open would
// make and remove the file's write-ahead log every time.
std::shared_ptr<cedb::VolumeFile> ImplicitFile(DWORD number, const Volume& volume) {
  thread_local DWORD lastNumber = 0;
  thread_local std::shared_ptr<cedb::VolumeFile> lastFile;
  // Reopens when the thread moves to another volume number. The old connection is dropped first,
  // so a thread holds at most one implicit connection. After a failed open lastFile stays empty,
  // and the next call tries again.
  if (lastNumber != number || !lastFile) {
    lastFile.reset();
    auto file = std::make_shared<cedb::VolumeFile>(volume.file);
    if (!file->ok()) return nullptr;
    lastNumber = number;
    lastFile = std::move(file);
  }
  return lastFile;
}

// An open database of a volume of cedb/; null for another handle.
std::shared_ptr<cedb::PropertyDatabase> FindPropertyDatabase(HANDLE handle) {
  return ce::FindHandleOf<cedb::PropertyDatabase>(handle);
}

// A call-log record yields only its start and end times; any other id comes back flagged
// CEDB_PROPNOTFOUND with no value.
pim::CEPROPVAL Property(pim::CEPROPID id, const CALLLOGENTRY& entry) {
  if (id == kCallLogStartProperty) return {id, 0, entry.ftStartTime};
  if (id == kCallLogEndProperty) return {id, 0, entry.ftEndTime};
  return {id, pim::CEDB_PROPNOTFOUND, std::monostate{}};
}

}  // namespace

BOOL CeMountDBVolEx(CEGUID* guid, LPCWSTR name, DWORD creation) {
  // OPEN_EXISTING and OPEN_ALWAYS are the only creation modes accepted.
  if (guid == nullptr || name == nullptr || (creation != OPEN_EXISTING && creation != OPEN_ALWAYS)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  const std::u16string_view volumeName(name);
  Volume volume;
  // The contact store's volume is mounted without touching any file.
  if (ce::EqualsIgnoringAsciiCase(volumeName, kPimVolume)) {
    volume.pim = true;
  } else {
    const auto file = VolumeFile(volumeName);
    if (!file) return Fail(ERROR_INVALID_PARAMETER);
    volume.file = *file;
    std::error_code error;
    // An error from exists counts as a missing file, so OPEN_EXISTING then reports
    // ERROR_FILE_NOT_FOUND.
    if (!std::filesystem::exists(volume.file, error)) {
      if (creation == OPEN_EXISTING) return Fail(ERROR_FILE_NOT_FOUND);
      // Folders and file are their user's alone, as all of the device root.
      std::filesystem::path folder = ce::DeviceRoot();
      // Makes each folder from the device root down to the file's: for <root>/cedb/a/b.db that is
      // <root>/cedb, then <root>/cedb/a.
      for (const auto& part : volume.file.parent_path().lexically_relative(folder)) {
        folder /= part;
        if (!ce::MakePrivateFolder(folder)) return Fail(ce::ErrorFromErrno(errno));
      }
      if (!ce::MakePrivateFile(volume.file)) return Fail(ce::ErrorFromErrno(errno));
    }
    // A trial connection, closed at the end of this statement, so a file that cannot be opened as
    // a volume is never mounted.
    if (const cedb::VolumeFile opened(volume.file); !opened.ok()) return Fail(opened.openError());
  }
  ce::MutexLock lock(g_volumesMutex);
  // Every mount gets a new number, even for a file already mounted: the first is 1, the next 2,
  // and unmounted numbers are not reused.
  g_volumes.push_back(std::move(volume));
  *guid = CEGUID{static_cast<DWORD>(g_volumes.size()), 0, 0, 0};
  return TRUE;
}

BOOL CeUnmountDBVol(CEGUID* guid) {
  if (guid == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  ce::MutexLock lock(g_volumesMutex);
  if (guid->Data1 == 0 || guid->Data1 > g_volumes.size() || !g_volumes[guid->Data1 - 1].mounted) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // Clearing the guid leaves the caller holding number 0, which no lookup accepts.
  g_volumes[guid->Data1 - 1].mounted = false;
  *guid = CEGUID{};
  return TRUE;
}

HANDLE CeCreateSession(const CEGUID* guid) {
  auto volume = FindVolume(guid);
  if (!volume) return FailHandle(ERROR_INVALID_PARAMETER);
  std::shared_ptr<cedb::VolumeFile> file;
  // A cedb/ session gets its own connection, so its transaction is kept apart from the thread's
  // implicit connection; a contact-store session has none.
  if (!volume->pim) {
    file = std::make_shared<cedb::VolumeFile>(volume->file);
    if (!file->ok()) return FailHandle(ERROR_BADDB);
  }
  return ce::AddHandle(std::make_shared<Session>(std::move(*volume), guid->Data1, std::move(file)));
}

BOOL CeBeginTransaction(HANDLE sessionHandle) {
  const auto session = ce::FindHandleOf<Session>(sessionHandle);
  // A transaction needs a session with a connection, so a contact-store session fails here.
  if (!session || !session->file || !IsMounted(session->number)) return Fail(ERROR_INVALID_PARAMETER);
  return session->file->Begin() ? TRUE : FALSE;
}

BOOL CeEndTransaction(HANDLE sessionHandle, BOOL commit) {
  const auto session = ce::FindHandleOf<Session>(sessionHandle);
  // There is no mount check here, so a transaction that was begun can still be ended after its
  // volume is unmounted.
  if (!session || !session->file) return Fail(ERROR_INVALID_PARAMETER);
  return session->file->End(commit != FALSE) ? TRUE : FALSE;
}

CEOID CeCreateDatabaseWithProps(const CEGUID* guid, const CEDBASEINFOEX& info, std::span<const CEPROPSPEC> properties) {
  const auto volume = FindVolume(guid);
  if (!volume || volume->pim) return FailRecord(ERROR_INVALID_PARAMETER);
  // The database is created through the calling thread's implicit connection, so no session's
  // transaction covers it.
  const auto file = ImplicitFile(guid->Data1, *volume);
  if (!file) return FailRecord(ERROR_BADDB);
  return file->Create(info, properties);
}

HANDLE CeOpenDatabaseInSession(HANDLE sessionHandle, const CEGUID* guid, LPCWSTR name, DWORD flags,
                               const SORTORDERSPECEX* sortOrder) {
  const auto volume = FindVolume(guid);
  if (!volume || name == nullptr) return FailHandle(ERROR_INVALID_PARAMETER);
  if (!volume->pim) {
    std::shared_ptr<cedb::VolumeFile> file;
    // Without a session, the thread's implicit connection is used; with one, the session must
    // belong to the same volume number as guid.
    if (sessionHandle == nullptr) {
      file = ImplicitFile(guid->Data1, *volume);
      if (!file) return FailHandle(ERROR_BADDB);
    } else {
      const auto session = ce::FindHandleOf<Session>(sessionHandle);
      if (!session || session->number != guid->Data1) return FailHandle(ERROR_INVALID_PARAMETER);
      file = session->file;
    }
    auto layout = file->Find(name);
    // No error is set here, so the last error is whatever Find left.
    if (!layout) return INVALID_HANDLE_VALUE;
    // A requested sort order must equal one of the orders the database was created with; without a
    // request, no order is passed on.
    if (sortOrder != nullptr &&
        std::find(layout->sortOrders.begin(), layout->sortOrders.end(), *sortOrder) == layout->sortOrders.end()) {
      return FailHandle(ERROR_INVALID_PARAMETER);
    }
    std::optional<SORTORDERSPECEX> order;
    if (sortOrder != nullptr) order = *sortOrder;
    return ce::AddHandle(std::make_shared<cedb::PropertyDatabase>(
        std::move(file), guid->Data1, std::move(*layout), std::move(order), (flags & CEDB_AUTOINCREMENT) != 0));
  }
  // The contact store's database can be opened only within a session.
  const auto session = ce::FindHandleOf<Session>(sessionHandle);
  if (!session) return FailHandle(ERROR_INVALID_PARAMETER);
  if (!ce::EqualsIgnoringAsciiCase(std::u16string_view(name), kCallLogDatabase)) {
    return FailHandle(ERROR_FILE_NOT_FOUND);
  }
  // Both leave why they failed as the thread's last error.
  auto table = phone::CallLogTable::Current();
  if (!table) return INVALID_HANDLE_VALUE;
  auto keys = table->Keys();
  if (!keys) return INVALID_HANDLE_VALUE;
  return ce::AddHandle(
      std::make_shared<CallLogDatabase>(std::move(table), std::move(*keys), (flags & CEDB_AUTOINCREMENT) != 0));
}

// Accepts both handle kinds: a cedb/ database seeks through PropertyDatabase, while a call log
// seeks only by position from its beginning.
CEOID CeSeekDatabaseEx(HANDLE databaseHandle, DWORD seekType, DWORD value, DWORD* index) {
  if (const auto database = FindPropertyDatabase(databaseHandle)) {
    if (!IsMounted(database->volume())) return FailRecord(ERROR_INVALID_PARAMETER);
    return database->SeekPosition(seekType, value, index);
  }
  const auto database = ce::FindHandleOf<CallLogDatabase>(databaseHandle);
  if (!database || seekType != CEDB_SEEK_BEGINNING) return FailRecord(ERROR_INVALID_PARAMETER);
  // value is an index into the snapshot. With five keys, value 2 makes the third record current
  // and returns its key, and value 5 fails.
  if (value >= database->keys.size()) return FailRecord(ERROR_NO_MORE_ITEMS);
  database->current = value;
  if (index != nullptr) *index = value;
  return static_cast<CEOID>(database->keys[value]);
}

// Seeking by value works only on cedb/ databases; a call-log handle fails with
// ERROR_INVALID_PARAMETER.
CEOID CeSeekDatabaseEx(HANDLE databaseHandle, DWORD seekType, std::span<const pim::CEPROPVAL> values, DWORD* index) {
  const auto database = FindPropertyDatabase(databaseHandle);
  if (!database || !IsMounted(database->volume())) return FailRecord(ERROR_INVALID_PARAMETER);
  return database->SeekValue(seekType, values, index);
}

CEOID CeReadRecordPropsEx(HANDLE databaseHandle, std::span<const pim::CEPROPID> ids,
                          std::vector<pim::CEPROPVAL>* values) {
  if (const auto database = FindPropertyDatabase(databaseHandle)) {
    if (!IsMounted(database->volume()) || values == nullptr) return FailRecord(ERROR_INVALID_PARAMETER);
    return database->Read(ids, values);
  }
  const auto database = ce::FindHandleOf<CallLogDatabase>(databaseHandle);
  if (!database || values == nullptr) return FailRecord(ERROR_INVALID_PARAMETER);
  // A record deleted since the database was opened is passed over; one the
  // database refuses to read fails the read.
  CALLLOGENTRY entry;
  while (database->current < database->keys.size()) {
    const int64_t key = database->keys[database->current];
    const bool read = database->table->Read(key, &entry);
    // A failure other than a missing record returns 0, leaving Read's own last error.
    if (!read && GetLastError() != static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) return 0;
    // Without autoAdvance, a good read leaves the current record in place. For keys {7, 9} with 7
    // deleted, the first read skips 7 and returns 9 without moving past it, so the next read
    // returns 9 again.
    if (database->autoAdvance || !read) ++database->current;
    if (!read) continue;
    // values ends up holding just the ids asked for, in their order.
    values->clear();
    for (const pim::CEPROPID id : ids) values->push_back(Property(id, entry));
    return static_cast<CEOID>(key);
  }
  return FailRecord(ERROR_NO_MORE_ITEMS);
}

CEOID CeWriteRecordProps(HANDLE databaseHandle, CEOID record, std::span<const pim::CEPROPVAL> values) {
  const auto database = FindPropertyDatabase(databaseHandle);
  // Only record 0 is accepted, so this writes new records only, and a call-log handle cannot be
  // written.
  if (!database || !IsMounted(database->volume()) || record != 0) return FailRecord(ERROR_INVALID_PARAMETER);
  return database->Write(values);
}

BOOL CeDeleteRecord(HANDLE databaseHandle, CEOID record) {
  if (const auto database = FindPropertyDatabase(databaseHandle)) {
    // Record 0 names no record and is refused.
    if (!IsMounted(database->volume()) || record == 0) return Fail(ERROR_INVALID_PARAMETER);
    return database->Delete(record) ? TRUE : FALSE;
  }
  const auto database = ce::FindHandleOf<CallLogDatabase>(databaseHandle);
  // The record number is passed on as the call log's key; the handle's snapshot of keys is left as
  // it was.
  if (!database || record == 0) return Fail(ERROR_INVALID_PARAMETER);
  // Remove leaves why it failed (no such record, a refusal) as the last error.
  return database->table->Remove(record) ? TRUE : FALSE;
}
