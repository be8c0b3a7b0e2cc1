// The layer between the audio manager's music volume and the music
// database: it mounts the volume, knows every table, runs the numbered
// views into a compact record set, clears and inserts whole tables and keeps
// the storage names the song tables are named after. Everything runs on the
// UI thread; failures are traced ("MVDB: ") and answered as result codes,
// never thrown.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/ce/files/device_root.h"
#include "services/media/library/query_result.h"
#include "services/media/library/song_tables.h"
#include "services/media/library/table_access.h"
#include "services/media/library/views.h"

namespace Velora::Services::Melvane {

// The result codes of the music tables.
enum MusicTablesResult : uint32_t {
  kMvdbOk = 0,
  kMvdbFailed = 1,
  kMvdbNoSuchTable = 2,
  kMvdbMaskMismatch = 3,
  kMvdbMaskRefused = 5,
  kMvdbNotMounted = 8,
};

// The volume's CE path.
inline constexpr char16_t kMusicVolumeFolder[] = u"\\Application Data\\Zeq\\Melvane_Eng\\";
inline constexpr char16_t kMusicVolumeFile[] = u"Melvane_Eng.vol";
// The volume is the device's longest database path, which sets the longest
// device root that works: "/cedb" and the two parts above.
static_assert(std::size(u"/cedb") - 1 + std::size(kMusicVolumeFolder) - 1 + std::size(kMusicVolumeFile) - 1 ==
                  ce::kLongestDatabaseBelowRoot,
              "the longest device root is counted from the music volume's path");

class Database {
 public:
  Database();
  virtual ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Mounts the volume (unmounting it first when mounted) and makes the
  // now-playing table when it is missing; true when mounted.
  bool init();
  void unmount();

  virtual uint32_t getStatus();
  virtual uint32_t clearTable(uint32_t tableId);
  virtual uint32_t query(QueryResult& result);
  virtual uint32_t insert(InsertRequest& request);
  // Clears the request's table and inserts its records in one transaction,
  // so that a reader in another process sees the old records or the new
  // ones, never a part.
  virtual uint32_t replaceTable(InsertRequest& request);

  SongTables& storageNames() { return storages_; }

 private:
  const TableSpec* findTableLayout(uint32_t tableId) const;

  Volume volume_;
  SongTables storages_;
  ViewContext context_;
  std::vector<std::unique_ptr<View>> views_;
};

}  // namespace Velora::Services::Melvane
