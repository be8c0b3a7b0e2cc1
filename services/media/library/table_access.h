// One open table of the music volume, a local object of each operation: it
// opens the table (by name, in a sort order), reads its records into a
// query's record set, writes and deletes them, and closes the table when it
// goes. Failures are traced and answered as false.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "platform/cedb/cedb.h"
#include "services/media/library/query_result.h"
#include "services/media/library/table_layouts.h"

namespace Velora::Services::Melvane {

// The platform's volume identifier and whether it is mounted.
struct Volume {
  CEGUID guid;
  bool mounted = false;
};

// How much the record-address array grows when full, in bytes.
inline constexpr uint32_t kRecordArrayGrowth = 128;

class TableAccess {
 public:
  TableAccess(const TableSpec& layout, const Volume& volume) : layout_(layout), volume_(volume) {}
  ~TableAccess() { close(); }
  TableAccess(const TableAccess&) = delete;
  TableAccess& operator=(const TableAccess&) = delete;

  // An open table is closed first; no sort order reads it as written. A
  // null session shares the thread's connection to the volume.
  bool open(std::u16string_view name, const SORTORDERSPECEX* sortOrder, HANDLE session = nullptr);
  void close();

  bool clearRecords();
  // The number of records written; *ok false when one failed (the records
  // before it stay).
  uint32_t insertRecords(uint32_t fieldMask, uint32_t count, const uint8_t* values, bool* ok);
  bool readRecords(uint32_t fieldMask, QueryResult& result, uint32_t growth = kRecordArrayGrowth);
  bool readRecordsWhereValuesEqual(uint32_t fieldMask, std::span<const pim::CEPROPVAL> values, QueryResult& result,
                                   uint32_t growth = kRecordArrayGrowth);
  bool gatherStringFieldValuesSet(uint32_t fieldMask, QueryResult& result);
  bool gatherStringFieldValuesSetWhereValuesEqual(uint32_t fieldMask, std::span<const pim::CEPROPVAL> values,
                                                  QueryResult& result);

 private:
  enum class Start { kBeginning, kEqual };
  bool masked(uint32_t fieldMask, const char16_t* error) const;
  std::vector<pim::CEPROPID> idsOf(uint32_t fieldMask) const;
  bool seekFirst(Start start, std::span<const pim::CEPROPVAL> values, const char16_t* caller);
  bool seekNext(Start start, std::span<const pim::CEPROPVAL> values);
  bool readCurrent(std::span<const pim::CEPROPID> ids, std::vector<pim::CEPROPVAL>* values);
  bool read(uint32_t fieldMask, Start start, std::span<const pim::CEPROPVAL> values, QueryResult& result,
            uint32_t growth, const char16_t* maskError);
  bool gather(uint32_t fieldMask, Start start, std::span<const pim::CEPROPVAL> values, QueryResult& result,
              const char16_t* caller);

  const TableSpec& layout_;
  const Volume& volume_;
  HANDLE handle_ = nullptr;
};

// The record structure of `values` (read for the mask's fields of `layout`,
// in table order) appended with its texts to the result's data buffer; null,
// traced and rolled back, when one of them does not fit a segment.
const uint8_t* EDBPropertyValuesToRecordStruct(const TableSpec& layout, uint32_t fieldMask,
                                               std::span<const pim::CEPROPVAL> values, QueryResult& result);

}  // namespace Velora::Services::Melvane
