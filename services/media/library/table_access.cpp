/*
 * Reads, writes and deletes the records of one table through a handle that open sets and close
 * releases; every seek, read and write needs that handle and without it answers 0 or false,
 * traced. A read checks the mask, lists the masked property ids in table order, then walks the
 * table by seeks, packing each record into the result's data buffer and appending its address to
 * the result's pointer buffer. gather does the same for one text field, keeping only values the
 * result does not already hold.
 */
#include "services/media/library/table_access.h"

#include <cstring>
#include <string>

#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/last_error.h"
#include "services/media/library/mvdb_trace.h"

namespace Velora::Services::Melvane {
namespace {

// The text of every absent string.
constexpr char16_t kEmptyText[] = u"";

// A terminated text padded to whole 4-byte words.
uint32_t TextStorage(size_t length) { return static_cast<uint32_t>((2 * length + 5) & ~size_t{3}); }

}  // namespace

const uint8_t* EDBPropertyValuesToRecordStruct(const TableSpec& layout, uint32_t fieldMask,
                                               std::span<const pim::CEPROPVAL> values, QueryResult& result) {
  // Marked first so a failure drops the record and every text already appended for it, leaving the
  // data buffer as before the call.
  const SegmentedBuffer::Mark mark = result.dataBuffer.mark();
  // Null when the masked fields exceed a 1008-byte segment or memory runs out; fits then stops the
  // loop at once.
  auto* record = static_cast<uint8_t*>(result.dataBuffer.appendData(layout.recordSize(fieldMask)));
  bool fits = record != nullptr;
  uint32_t offset = 0;
  size_t index = 0;
  for (const FieldSpec& field : layout.fields()) {
    if (!fits) break;
    if ((fieldMask & field.mask) == 0) continue;
    // The values must hold one entry per masked field, in table order, as idsOf lists them.
    const pim::CEPROPVAL& value = values[index++];
    if (const auto* text = std::get_if<std::u16string>(&value.value)) {
      // Room for the text and its terminator, rounded up to 4 bytes: 3 units take (6 + 5) & ~3 = 8
      // bytes, an empty text 4.
      auto* copy = static_cast<char16_t*>(result.dataBuffer.appendData(TextStorage(text->size())));
      fits = copy != nullptr;
      if (fits) {
        std::memcpy(copy, text->c_str(), (text->size() + 1) * sizeof(char16_t));
        const char16_t* address = copy;
        // Slots advance in steps of 4 or 8, so a text's address may sit at a 4-byte boundary;
        // memcpy stores it either way.
        std::memcpy(record + offset, &address, sizeof address);
      }
    } else if (const auto* number = std::get_if<int32_t>(&value.value)) {
      std::memcpy(record + offset, number, sizeof *number);
    } else if (std::holds_alternative<std::monostate>(value.value)) {
      // An absent text points at the shared empty text, so readers never meet a null address; an
      // absent number is zeroed.
      if (pim::TypeOf(field.propertyId) == pim::CEVT_LPWSTR) {
        const char16_t* address = kEmptyText;
        std::memcpy(record + offset, &address, sizeof address);
      } else {
        std::memset(record + offset, 0, field.size);
      }
    } else {
      TraceMvdb(u"Table::EDBPropertyValuesToRecordStruct(): Unprocessed value type : %d !",
                static_cast<int>(pim::TypeOf(value.propid)));
    }
    // The offset advances for every masked field, whatever its value, keeping later slots where
    // recordSize and offsetOf put them.
    offset += field.size;
  }
  if (!fits) {
    TraceMvdb(u"Table::TableEDBPropertyValuesToRecordStruct(): Failed to allocate memory !");
    result.dataBuffer.rollBack(mark);
    return nullptr;
  }
  return record;
}

bool TableAccess::open(std::u16string_view name, const SORTORDERSPECEX* sortOrder, HANDLE session) {
  close();
  if (!volume_.mounted) {
    TraceMvdb(u"EDB unmounted !");
    return false;
  }
  // A copy with a terminator, which a string view need not carry.
  const std::u16string terminated(name);
  HANDLE handle = CeOpenDatabaseInSession(session, &volume_.guid, terminated.c_str(), 0, sortOrder);
  if (handle == INVALID_HANDLE_VALUE) {
    TraceMvdb(u"CeOpenDatabaseInSession Failed:%u", GetLastError());
    return false;
  }
  handle_ = handle;
  return true;
}

void TableAccess::close() {
  // A null handle means closed, so closing twice does nothing.
  if (handle_ == nullptr) return;
  if (!CloseHandle(handle_)) TraceMvdb(u"Failed to close edb database !");
  handle_ = nullptr;
}

bool TableAccess::clearRecords() {
  for (;;) {
    const CEOID first = seekFromBeginning();
    // Each pass deletes the table's first record; a seek of 0 means empty or closed, and the
    // handle tells which: true for an emptied table, false for a closed one.
    if (first == 0) return handle_ != nullptr;
    if (!CeDeleteRecord(handle_, first)) {
      TraceMvdb(u"Database::clearRecords(): CeDeleteRecord Failed : %u", GetLastError());
      return false;
    }
  }
}

bool TableAccess::isOpen(const char16_t* refusal) const {
  if (handle_ != nullptr) return true;
  TraceMvdb(refusal);
  return false;
}

CEOID TableAccess::seekFromBeginning() {
  if (!isOpen(u"Database::seekFromBeginning(): db not open")) return 0;
  return CeSeekDatabaseEx(handle_, CEDB_SEEK_BEGINNING, 0, nullptr);
}

CEOID TableAccess::seekFromCurrent() {
  if (!isOpen(u"Database::seekFromCurrent(): db not open")) return 0;
  return CeSeekDatabaseEx(handle_, CEDB_SEEK_CURRENT, 1, nullptr);
}

CEOID TableAccess::seekPropertiesEqual(std::span<const pim::CEPROPVAL> values, bool next) {
  if (!isOpen(u"Database::seekPropertiesEqual(): db not open")) return 0;
  return CeSeekDatabaseEx(handle_, next ? CEDB_SEEK_VALUENEXTEQUAL : CEDB_SEEK_VALUEFIRSTEQUAL, values, nullptr);
}

bool TableAccess::readRecord(std::span<const pim::CEPROPID> ids, std::vector<pim::CEPROPVAL>* values) {
  if (!isOpen(u"Database::readRecord(): db not open")) return false;
  if (CeReadRecordPropsEx(handle_, ids, values) != 0) return true;
  TraceMvdb(u"CeReadRecordProps Failed:%u", GetLastError());
  return false;
}

bool TableAccess::masked(uint32_t fieldMask, const char16_t* error) const {
  // Every set bit must name a field: for the song table, mask 3 names one field but has two bits,
  // so bit 0 makes it refused.
  if (layout_.validFieldsCount(fieldMask) == BitCount(fieldMask)) return true;
  TraceMvdb(error, fieldMask);
  return false;
}

std::vector<pim::CEPROPID> TableAccess::idsOf(uint32_t fieldMask) const {
  std::vector<pim::CEPROPID> ids;
  for (const FieldSpec& field : layout_.fields()) {
    // Table order, the order the record structure and the read values share.
    if ((fieldMask & field.mask) != 0) ids.push_back(field.propertyId);
  }
  return ids;
}

// values is a packed stream of records, each holding the mask's fields in table order at their
// sizes: a text slot holds an address, an integer 4 bytes; a playlist mask of name and type takes
// an address plus 4 bytes per record.
uint32_t TableAccess::insertRecords(uint32_t fieldMask, uint32_t count, const uint8_t* values, bool* ok) {
  *ok = false;
  if (!masked(fieldMask, u"TableAccess::insertRecords(): Error Field IDs: %u")) return 0;
  uint32_t written = 0;
  const uint8_t* at = values;
  for (; written < count; ++written) {
    std::vector<pim::CEPROPVAL> record;
    for (const FieldSpec& field : layout_.fields()) {
      if ((fieldMask & field.mask) == 0) continue;
      if (pim::TypeOf(field.propertyId) == pim::CEVT_LPWSTR) {
        const char16_t* text;
        std::memcpy(&text, at, sizeof text);
        // A null address is written as an empty text.
        record.push_back({field.propertyId, 0, std::u16string(text != nullptr ? text : kEmptyText)});
      } else {
        int32_t number;
        std::memcpy(&number, at, sizeof number);
        record.push_back({field.propertyId, 0, number});
      }
      at += field.size;
    }
    // Each record is written as a new one; on failure the records already written stay and the
    // count says how many.
    if (CeWriteRecordProps(handle_, 0, record) == 0) {
      TraceMvdb(u"::CeWriteRecordProps() Failed: %u", GetLastError());
      TraceMvdb(u"EDB database write record failed !");
      return written;
    }
  }
  *ok = true;
  return written;
}

CEOID TableAccess::seekFirst(Start start, std::span<const pim::CEPROPVAL> values) {
  return start == Start::kBeginning ? seekFromBeginning() : seekPropertiesEqual(values, false);
}

CEOID TableAccess::seekNext(Start start, std::span<const pim::CEPROPVAL> values) {
  return start == Start::kBeginning ? seekFromCurrent() : seekPropertiesEqual(values, true);
}

bool TableAccess::read(uint32_t fieldMask, Start start, std::span<const pim::CEPROPVAL> values, QueryResult& result,
                       uint32_t growth, const char16_t* maskError) {
  if (!masked(fieldMask, maskError)) return false;
  const std::vector<pim::CEPROPID> ids = idsOf(fieldMask);
  std::vector<pim::CEPROPVAL> read;
  // The first seek starts the walk and the next moves on; the walk stops at a seek of 0, a failed
  // read or a record that does not fit, and what was gathered so far stays, with true answered.
  for (CEOID at = seekFirst(start, values); at != 0; at = seekNext(start, values)) {
    if (!readRecord(ids, &read)) break;
    const uint8_t* record = EDBPropertyValuesToRecordStruct(layout_, fieldMask, read, result);
    // When full the address array grows by growth bytes, 128 by default, room for 128 /
    // sizeof(pointer) more addresses.
    if (record == nullptr || !result.pointerBuffer.appendData(record, growth)) break;
  }
  return true;
}

bool TableAccess::readRecords(uint32_t fieldMask, QueryResult& result, uint32_t growth) {
  return read(
      fieldMask, Start::kBeginning, {}, result, growth, u"TableAccess::readRecords(): Illegal external field IDs ! %u");
}

bool TableAccess::readRecordsWhereValuesEqual(uint32_t fieldMask, std::span<const pim::CEPROPVAL> values,
                                              QueryResult& result, uint32_t growth) {
  return read(fieldMask,
              Start::kEqual,
              values,
              result,
              growth,
              u"TableAccess::readRecordsWhereValuesEqual(): Illegal external field IDs ! %u");
}

bool TableAccess::gather(uint32_t fieldMask, Start start, std::span<const pim::CEPROPVAL> values, QueryResult& result,
                         const char16_t* caller) {
  const std::u16string name(caller);
  // Exactly one bit, and it must be one of the table's fields.
  if (BitCount(fieldMask) != 1 || layout_.field(fieldMask) == nullptr) {
    TraceMvdb((name + u"(): Only one external field id is required ! %u").c_str(), fieldMask);
    return false;
  }
  const FieldSpec& field = *layout_.field(fieldMask);
  if (pim::TypeOf(field.propertyId) != pim::CEVT_LPWSTR) {
    TraceMvdb((name + u"(): Queried field must be string typed !").c_str());
    return false;
  }
  const pim::CEPROPID ids[] = {field.propertyId};
  std::vector<pim::CEPROPVAL> read;
  for (CEOID at = seekFirst(start, values); at != 0; at = seekNext(start, values)) {
    if (!readRecord(ids, &read)) break;
    const auto* text = std::get_if<std::u16string>(&read[0].value);
    // A missing text compares as empty.
    const std::u16string_view value = text != nullptr ? std::u16string_view(*text) : std::u16string_view();
    // Searched from the last appended back: equal values come together in
    // the sort order of one table.
    bool seen = false;
    // Every address already in the result is checked, those from earlier calls too; a single-field
    // record holds its text's address at offset 0.
    for (uint32_t i = result.pointerBuffer.count(); i > 0 && !seen; --i) {
      seen = value == RecordText(result.pointerBuffer.data()[i - 1], 0);
    }
    if (seen) continue;
    const uint8_t* record = EDBPropertyValuesToRecordStruct(layout_, fieldMask, read, result);
    if (record == nullptr || !result.pointerBuffer.appendData(record, kRecordArrayGrowth)) break;
  }
  // True even when the walk stopped early; only a bad mask or field answers false.
  return true;
}

bool TableAccess::gatherStringFieldValuesSet(uint32_t fieldMask, QueryResult& result) {
  return gather(fieldMask, Start::kBeginning, {}, result, u"TableAccess::gatherStringFieldValuesSet");
}

bool TableAccess::gatherStringFieldValuesSetWhereValuesEqual(uint32_t fieldMask, std::span<const pim::CEPROPVAL> values,
                                                             QueryResult& result) {
  return gather(fieldMask, Start::kEqual, values, result, u"TableAccess::gatherStringFieldValuesSetWhereValuesEqual");
}

}  // namespace Velora::Services::Melvane
