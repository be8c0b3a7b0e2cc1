// One connection to a volume file of cedb/: its catalog of databases (name,
// declared properties, sort orders) and their records, one row each with a
// column per declared property. Names are bound values of the catalog,
// never parts of SQL text or file names. Failures set the last error.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ce/errors.h"
#include "platform/ce/sqlite_connection.h"
#include "platform/cedb/cedb.h"

namespace cedb {

// A database as the catalog declares it.
struct DatabaseLayout {
  CEOID oid = 0;
  std::vector<pim::CEPROPID> properties;  // property i is kept in column i
  std::vector<SORTORDERSPECEX> sortOrders;
};

class VolumeFile {
 public:
  // Opens the file, giving a new one its schema; !ok() when that fails.
  explicit VolumeFile(const std::filesystem::path& file);

  bool ok() const { return ok_; }
  // Why it could not be opened (sqlite_errors.h): ERROR_BADDB only for a
  // damaged file, else the disk, the descriptors, read-only media;
  // ERROR_GEN_FAILURE when SQLite says no more; ERROR_SUCCESS when ok.
  DWORD openError() const { return openError_; }

  CEOID Create(const CEDBASEINFOEX& info, std::span<const CEPROPSPEC> properties);
  // nullopt, with ERROR_FILE_NOT_FOUND, for a name the catalog lacks.
  std::optional<DatabaseLayout> Find(std::u16string_view name);
  // The records in the sort order (one of the layout's, or none for the
  // order of writing).
  std::optional<std::vector<CEOID>> Order(const DatabaseLayout& layout, const SORTORDERSPECEX* sortOrder);
  // Those whose first sort properties equal the values, exactly, in the
  // sort order.
  std::optional<std::vector<CEOID>> Matches(const DatabaseLayout& layout, const SORTORDERSPECEX& sortOrder,
                                            std::span<const pim::CEPROPVAL> values);
  // False when the record is gone.
  bool Read(const DatabaseLayout& layout, CEOID record, std::span<const pim::CEPROPID> ids,
            std::vector<pim::CEPROPVAL>* values);
  CEOID Insert(const DatabaseLayout& layout, std::span<const pim::CEPROPVAL> values);
  bool Delete(const DatabaseLayout& layout, CEOID record);
  bool Begin();
  bool End(bool commit);

 private:
  std::optional<std::vector<CEOID>> Select(const DatabaseLayout& layout, const SORTORDERSPECEX* sortOrder,
                                           std::span<const pim::CEPROPVAL> values);

  // The schema given or checked; false, with the reason kept, when SQLite
  // refuses.
  bool Open();

  ce::sqlite::Connection connection_;
  bool ok_ = false;
  DWORD openError_ = ERROR_SUCCESS;
};

}  // namespace cedb
