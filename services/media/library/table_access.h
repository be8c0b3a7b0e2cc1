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
#include "services/media/library/volume.h"

namespace Velora::Services::Melvane {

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

  // The moves and the read the operations above are made of. Each refuses a
  // closed table, traced; a seek answers the record it reached, 0 for none.
  CEOID seekFromBeginning();
  // One record on from the current one.
  CEOID seekFromCurrent();
  // The first record whose sort key equals the values, or the next one.
  CEOID seekPropertiesEqual(std::span<const pim::CEPROPVAL> values, bool next);
  // The current record's properties of those ids.
  bool readRecord(std::span<const pim::CEPROPID> ids, std::vector<pim::CEPROPVAL>* values);

 private:
  enum class Start { kBeginning, kEqual };
  bool masked(uint32_t fieldMask, const char16_t* error) const;
  std::vector<pim::CEPROPID> idsOf(uint32_t fieldMask) const;
  bool isOpen(const char16_t* refusal) const;
  CEOID seekFirst(Start start, std::span<const pim::CEPROPVAL> values);
  CEOID seekNext(Start start, std::span<const pim::CEPROPVAL> values);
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
