/*
 * Implements the music tables layer. init mounts the volume and creates the now-playing table. The
 * other calls check the mount, the table id or the view id before they touch the volume.
 * clearTable, insert and replaceTable look up a table's layout by id and open it through a
 * TableAccess bound to the shared volume_. Only replaceTable wraps its clear and insert in a
 * session transaction. query empties the caller's result, checks the view id and field mask, lets
 * the view fill the result's buffers, and then takes the count, record pointers and elapsed ticks
 * from them.
 */
#include "services/media/library/music_tables_database.h"

#include <string>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "platform/ce/time/clock.h"
#include "platform/ce/velora_assert.h"
#include "services/media/library/mvdb_trace.h"

namespace Velora::Services::Melvane {
namespace {

constexpr size_t kMaxVolumePath = 256;

}  // namespace

// context_ is bound to volume_ and storages_, and views_ is built from context_. The declaration
// order (volume_, storages_, context_, views_) makes each member ready before the next one uses
// it.
Database::Database() : context_{volume_, storages_}, views_(MakeViews(context_)) {}

Database::~Database() { unmount(); }

bool Database::init() {
  VELORA_ASSERT(OnUiThread());
  TraceMvdb(u"Database::init()");
  const std::u16string path = std::u16string(kMusicVolumeFolder) + kMusicVolumeFile;
  TraceMvdb(u"%s", path.substr(0, kMaxVolumePath));
  TraceMvdb(u"Volume::mount()");
  // Unmounting first means a second init does not leave the earlier mount in place; unmount
  // returns at once when nothing is mounted.
  unmount();
  // OPEN_ALWAYS creates the volume file when it is missing and opens it otherwise.
  if (!CeMountDBVolEx(&volume_.guid, path.c_str(), OPEN_ALWAYS)) {
    TraceMvdb(u"CeMountDBVolEx Failed:%u", GetLastError());
    TraceMvdb(u"Failed to mount %s !", path);
    return false;
  }
  // The flag is set only after a successful mount; every other call and unmount test it.
  volume_.mounted = true;
  // A table that is there already fails its creation, which is only traced.
  volume_.createDatabase(NowPlayingLayout());
  return true;
}

void Database::unmount() {
  // unmount is a no-op when nothing is mounted, so the destructor can always call it.
  if (!volume_.mounted) return;
  TraceMvdb(u"Volume::unmount()");
  CeUnmountDBVol(&volume_.guid);
  volume_.mounted = false;
}

uint32_t Database::getStatus() { return volume_.mounted ? kMvdbOk : kMvdbNotMounted; }

// Only the now-playing, playlist and playlist-songs ids have layouts. Any other id is traced and
// gets null, which callers answer with kMvdbNoSuchTable.
const TableSpec* Database::findTableLayout(uint32_t tableId) const {
  switch (tableId) {
    case TID_NOWPLAYING: return &NowPlayingLayout();
    case TID_PLAYLIST: return &PlaylistLayout();
    case TID_PLAYLISTSONGS: return &PlaylistSongsLayout();
    default: TraceMvdb(u"Database::findTableSpec(): Error TABLE_ID:%u", tableId); return nullptr;
  }
}

uint32_t Database::clearTable(uint32_t tableId) {
  VELORA_ASSERT(OnUiThread());
  if (!volume_.mounted) {
    TraceMvdb(u"Database::clearTable(): EDB not ready !");
    return kMvdbNotMounted;
  }
  const TableSpec* layout = findTableLayout(tableId);
  if (layout == nullptr) {
    TraceMvdb(u"Error Table ID:%u", tableId);
    return kMvdbNoSuchTable;
  }
  TableAccess table(*layout, volume_);
  if (!table.open(layout->name(), nullptr) || !table.clearRecords()) return kMvdbFailed;
  return kMvdbOk;
}

uint32_t Database::insert(InsertRequest& request) {
  VELORA_ASSERT(OnUiThread());
  // written is zeroed first so that every early return reports 0. insertRecords' count is passed
  // through even when ok comes back false.
  request.written = 0;
  const TableSpec* layout = findTableLayout(request.tableId);
  if (layout == nullptr) {
    TraceMvdb(u"Database::insert(): Error table id !");
    return kMvdbNoSuchTable;
  }
  TableAccess table(*layout, volume_);
  if (!table.open(layout->name(), nullptr)) return kMvdbFailed;
  bool ok = false;
  request.written = table.insertRecords(request.fieldMask, request.recordCount, request.values, &ok);
  return ok ? kMvdbOk : kMvdbFailed;
}

uint32_t Database::replaceTable(InsertRequest& request) {
  VELORA_ASSERT(OnUiThread());
  request.written = 0;
  if (!volume_.mounted) {
    TraceMvdb(u"Database::replaceTable(): EDB not ready !");
    return kMvdbNotMounted;
  }
  const TableSpec* layout = findTableLayout(request.tableId);
  if (layout == nullptr) return kMvdbNoSuchTable;
  // The table is opened with this session, so its clear and inserts join the transaction.
  HANDLE session = CeCreateSession(&volume_.guid);
  if (session == INVALID_HANDLE_VALUE) {
    TraceMvdb(u"CeCreateSession Failed:%u", GetLastError());
    return kMvdbFailed;
  }
  bool ok = false;
  if (CeBeginTransaction(session)) {
    {
      TableAccess table(*layout, volume_);
      if (table.open(layout->name(), nullptr, session) && table.clearRecords()) {
        request.written = table.insertRecords(request.fieldMask, request.recordCount, request.values, &ok);
      }
    }
    // A true flag commits and a false one rolls back; an end that itself fails counts as failure.
    if (!CeEndTransaction(session, ok ? TRUE : FALSE)) ok = false;
  } else {
    TraceMvdb(u"CeBeginTransaction Failed:%u", GetLastError());
  }
  // After a failure nothing was kept, so a partial count would mislead the caller.
  if (!ok) request.written = 0;
  // The session is closed on every path once it was created.
  CloseHandle(session);
  return ok ? kMvdbOk : kMvdbFailed;
}

uint32_t Database::query(QueryResult& result) {
  VELORA_ASSERT(OnUiThread());
  const DWORD start = GetTickCount();
  // time holds the start tick until the view has run, and then the elapsed milliseconds.
  result.time = start;
  result.recordSize = 0;
  result.recordCount = 0;
  // The result is emptied before any check, so a refused query leaves no pointers into an earlier
  // record set.
  result.records = nullptr;
  result.pointerBuffer.clear();
  result.dataBuffer.reset();
  if (!volume_.mounted) {
    TraceMvdb(u"Database::query(): EDB not ready !");
    return kMvdbNotMounted;
  }
  // View ids are 1-based. With five views, id 5 maps to views_[4], while ids 0 and 6 are refused.
  if (result.viewId == 0 || result.viewId > views_.size()) {
    TraceMvdb(u"Database::findView(): Error TABLE_ID:%u", result.viewId);
    TraceMvdb(u"Database::query(): View not found !");
    return kMvdbNoSuchTable;
  }
  View& view = *views_[result.viewId - 1];
  if (!view.checkSortingFields(result.fieldMask)) {
    TraceMvdb(u"No sorting fields in queried fields !");
    return kMvdbMaskRefused;
  }
  const uint32_t valid = view.validFieldsCount(result.fieldMask);
  // Every masked bit must name a field of the view. For a mask of 0b1011, BitCount gives 3, so
  // validFieldsCount must also give 3.
  if (valid != BitCount(result.fieldMask)) {
    TraceMvdb(u"Valid Fields Count = %u/%u", valid, BitCount(result.fieldMask));
    return kMvdbMaskMismatch;
  }
  result.recordSize = view.recordSize(result.fieldMask);
  view.execute(result);
  // The count and record pointers come from the pointer buffer, so they stay valid while the
  // result lives and until its next query.
  result.recordCount = result.pointerBuffer.count();
  result.records = result.pointerBuffer.data();
  // The DWORD subtraction wraps, so the elapsed time is correct even across a tick-count rollover.
  result.time = GetTickCount() - start;
  return kMvdbOk;
}

}  // namespace Velora::Services::Melvane
