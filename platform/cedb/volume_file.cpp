/*
 * Stores a volume's databases in one SQLite file. The catalog table names them, properties maps
 * each declared property to its column pN by position, sort_orders keeps each sort order property
 * by property, and each record is a row of records with CEDB_MAXPROPS nullable columns, tagged
 * with its database's oid. Open prepares the connection; Create writes a database's description
 * and Find reads it back into a DatabaseLayout, which Select, Read, Insert and Delete use to map
 * property identifiers to columns. Begin and End wrap a caller's writes in one SQLite transaction.
 */
#include "platform/cedb/volume_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"
#include "platform/cedb/code_unit_collation.h"

namespace cedb {
namespace {

// Column i of a record row keeps declared property i.
std::string Column(size_t index) { return "p" + std::to_string(index); }

// Always all CEDB_MAXPROPS columns, each preceded by a comma (", p0, ..., p31"), so the string can
// follow another column name in a list.
std::string RecordColumns() {
  std::string columns;
  for (size_t i = 0; i < CEDB_MAXPROPS; ++i) columns += ", " + Column(i);
  return columns;
}

// The encoding comes first: it holds only while the file is still empty, and
// it keeps texts as the platform's UTF-16 code units, so that the collation
// sees them unchanged.
std::string Schema() {
  // AUTOINCREMENT stops SQLite from reusing a deleted record's oid, so a CEOID that a handle still
  // lists never names a later record. The UNIQUE constraint on name is what makes a second
  // database with the same name fail with ERROR_ALREADY_EXISTS.
  return "PRAGMA encoding = 'UTF-16le';"
         "CREATE TABLE IF NOT EXISTS catalog(oid INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);"
         "CREATE TABLE IF NOT EXISTS properties(db INTEGER NOT NULL, position INTEGER NOT NULL,"
         " propid INTEGER NOT NULL, PRIMARY KEY(db, position));"
         "CREATE TABLE IF NOT EXISTS sort_orders(db INTEGER NOT NULL, number INTEGER NOT NULL,"
         " position INTEGER NOT NULL, key_flags INTEGER NOT NULL, propid INTEGER NOT NULL, flags INTEGER NOT NULL,"
         " PRIMARY KEY(db, number, position));"
         "CREATE TABLE IF NOT EXISTS records(oid INTEGER PRIMARY KEY AUTOINCREMENT, db INTEGER NOT NULL" +
         RecordColumns() +
         ");"
         "CREATE INDEX IF NOT EXISTS records_of_db ON records(db);";
}

// Only these two types are bound by Bind and converted back by ColumnValue.
bool IsKeptType(pim::CEPROPID id) { return pim::TypeOf(id) == CEVT_I4 || pim::TypeOf(id) == pim::CEVT_LPWSTR; }

// Answers false, which becomes a CEOID of 0 where Insert returns it.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// A property's column is its position among the declared properties; nullopt for an undeclared
// property.
std::optional<size_t> ColumnOf(const DatabaseLayout& layout, pim::CEPROPID id) {
  const auto at = std::find(layout.properties.begin(), layout.properties.end(), id);
  if (at == layout.properties.end()) return std::nullopt;
  return static_cast<size_t>(at - layout.properties.begin());
}

// A sort order needs the current version, 1 to CEDB_MAXSORTPROP properties, and only declared
// properties.
bool ValidSortOrder(const SORTORDERSPECEX& order, std::span<const CEPROPSPEC> properties) {
  if (order.wVersion != SORTORDERSPECEX_VERSION || order.wNumProps == 0 || order.wNumProps > CEDB_MAXSORTPROP) {
    return false;
  }
  for (size_t i = 0; i < order.wNumProps; ++i) {
    const bool declared = std::any_of(properties.begin(), properties.end(), [&](const CEPROPSPEC& property) {
      return property.propid == order.rgPropID[i];
    });
    if (!declared) return false;
  }
  return true;
}

// An index of the records by database and a sort order's columns, so that a
// value seek reads only the records whose key equals its values instead of
// every record of the database. It is named after its columns alone, so that
// databases whose sort orders keep the same columns share it. Equality is
// exact, as the index's own (binary) collation compares.
std::string SortOrderIndex(const SORTORDERSPECEX& order, std::span<const CEPROPSPEC> properties) {
  // Precondition: ValidSortOrder passed, so every property is found. Example: an order on the
  // properties declared third and first makes records_by_db_p2_p0 ON records(db, p2, p0).
  std::string name = "records_by_db";
  std::string columns = "db";
  for (size_t i = 0; i < order.wNumProps; ++i) {
    const auto declared = std::find_if(properties.begin(), properties.end(), [&](const CEPROPSPEC& property) {
      return property.propid == order.rgPropID[i];
    });
    const std::string column = Column(static_cast<size_t>(declared - properties.begin()));
    name += "_" + column;
    columns += ", " + column;
  }
  return "CREATE INDEX IF NOT EXISTS " + name + " ON records(" + columns + ")";
}

// A value as its property's type keeps it; nullopt for the wrong type.
bool Bind(ce::sqlite::Statement& statement, int index, pim::CEPROPID id, const pim::PropertyData& value) {
  // A missing value is accepted and binds nothing.
  if (std::holds_alternative<std::monostate>(value)) return true;
  if (pim::TypeOf(id) == CEVT_I4 && std::holds_alternative<int32_t>(value)) {
    statement.Bind(index, int64_t{std::get<int32_t>(value)});
    return true;
  }
  if (pim::TypeOf(id) == pim::CEVT_LPWSTR && std::holds_alternative<std::u16string>(value)) {
    statement.Bind(index, std::u16string_view(std::get<std::u16string>(value)));
    return true;
  }
  return false;
}

pim::PropertyData ColumnValue(const ce::sqlite::Statement& statement, int column, pim::CEPROPID id) {
  if (statement.ColumnIsNull(column)) return std::monostate{};
  // Integers are bound widened from int32_t, so they are narrowed back here.
  if (pim::TypeOf(id) == CEVT_I4) return static_cast<int32_t>(statement.ColumnInt(column));
  // The stored UTF-16LE units, unconverted.
  const auto bytes = statement.ColumnBlob(column);
  // If the blob has an odd number of bytes, the last byte is dropped by the division.
  std::u16string text(bytes.size() / 2, u'\0');
  // An empty text's blob may have no data at all.
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

}  // namespace

// ok_ and openError_ hold Open's outcome for the caller to check.
VolumeFile::VolumeFile(const std::filesystem::path& file) : connection_(file) { ok_ = Open(); }

bool VolumeFile::Open() {
  // The collation belongs to the connection, and Select's ORDER BY names it, so it must be
  // registered before any query runs.
  if (!connection_.ok() || !RegisterCodeUnitCollation(connection_.get())) {
    openError_ = connection_.LastError(ERROR_GEN_FAILURE);
    return false;
  }
  // WAL: readers of every process go on while one writes. On read-only
  // media the volume is read as it is stored, and the schema, made only
  // where missing, is checked without a write.
  if (!connection_.onReadOnlyMedia()) {
    ce::sqlite::Statement wal = connection_.Prepare("PRAGMA journal_mode=WAL");
    if (wal.Step() != SQLITE_ROW || wal.ColumnUtf8(0) != "wal") {
      openError_ = connection_.LastError(ERROR_GEN_FAILURE);
      return false;
    }
  }
  // Each table and index is created only if it does not exist, so reopening a volume leaves its
  // existing tables unchanged.
  if (connection_.Execute(Schema().c_str()) != SQLITE_OK) {
    openError_ = connection_.LastError(ERROR_GEN_FAILURE);
    return false;
  }
  return true;
}

CEOID VolumeFile::Create(const CEDBASEINFOEX& info, std::span<const CEPROPSPEC> properties) {
  // All checks run before the transaction starts, so an invalid request writes nothing.
  const bool typesKept = std::all_of(
      properties.begin(), properties.end(), [](const CEPROPSPEC& property) { return IsKeptType(property.propid); });
  const bool ordersValid = std::all_of(info.rgSortSpecs.begin(),
                                       info.rgSortSpecs.end(),
                                       [&](const SORTORDERSPECEX& order) { return ValidSortOrder(order, properties); });
  if (info.szDbaseName.empty() || properties.size() > CEDB_MAXPROPS || info.rgSortSpecs.size() > CEDB_MAXSORTORDER ||
      !typesKept || !ordersValid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // All rows and indexes of the new database are committed together; any failure returns before
  // Commit is called.
  ce::sqlite::WriteTransaction transaction(connection_);
  if (!transaction.began()) {
    SetLastError(transaction.busy() ? ERROR_BUSY : connection_.LastError(ERROR_BADDB));
    return 0;
  }
  ce::sqlite::Statement name = connection_.Prepare("INSERT INTO catalog(name) VALUES(?1)");
  name.Bind(1, std::u16string_view(info.szDbaseName));
  const int rc = name.Step();
  if (rc != SQLITE_DONE) {
    // The low byte of an extended result code is its primary code, so a UNIQUE violation on
    // catalog.name shows up as SQLITE_CONSTRAINT.
    SetLastError((rc & 0xFF) == SQLITE_CONSTRAINT ? ERROR_ALREADY_EXISTS : connection_.LastError(ERROR_BADDB));
    return 0;
  }
  // The catalog row's oid is the database's identifier and the db value of all its other rows.
  const auto oid = static_cast<CEOID>(sqlite3_last_insert_rowid(connection_.get()));
  ce::sqlite::Statement property = connection_.Prepare("INSERT INTO properties VALUES(?1, ?2, ?3)");
  bool written = true;
  for (size_t i = 0; i < properties.size(); ++i) {
    property.Bind(1, int64_t{oid});
    property.Bind(2, static_cast<int64_t>(i));
    property.Bind(3, int64_t{properties[i].propid});
    // Each step still runs after an earlier one fails; written stays false once any step fails.
    written = property.Step() == SQLITE_DONE && written;
    property.Reset();
  }
  ce::sqlite::Statement sort = connection_.Prepare("INSERT INTO sort_orders VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  // One row per property of each order; number is the order's place in rgSortSpecs, and the key
  // flags are repeated on each of its rows.
  for (size_t number = 0; number < info.rgSortSpecs.size(); ++number) {
    const SORTORDERSPECEX& order = info.rgSortSpecs[number];
    for (size_t position = 0; position < order.wNumProps; ++position) {
      sort.Bind(1, int64_t{oid});
      sort.Bind(2, static_cast<int64_t>(number));
      sort.Bind(3, static_cast<int64_t>(position));
      sort.Bind(4, int64_t{order.wKeyFlags});
      sort.Bind(5, int64_t{order.rgPropID[position]});
      sort.Bind(6, int64_t{order.rgdwFlags[position]});
      written = sort.Step() == SQLITE_DONE && written;
      sort.Reset();
    }
  }
  for (const SORTORDERSPECEX& order : info.rgSortSpecs) {
    written = connection_.Execute(SortOrderIndex(order, properties).c_str()) == SQLITE_OK && written;
  }
  if (!written || !transaction.Commit()) {
    SetLastError(connection_.LastError(ERROR_BADDB));
    return 0;
  }
  return oid;
}

// Rebuilds a database's layout from the catalog by exact name; ERROR_FILE_NOT_FOUND when the
// volume has no database of that name.
std::optional<DatabaseLayout> VolumeFile::Find(std::u16string_view name) {
  ce::sqlite::Statement& byName = connection_.Cached("SELECT oid FROM catalog WHERE name = ?1");
  ce::sqlite::StatementUse use(byName);
  byName.Bind(1, name);
  if (byName.Step() != SQLITE_ROW) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  DatabaseLayout layout;
  layout.oid = static_cast<CEOID>(byName.ColumnInt(0));
  ce::sqlite::Statement& properties =
      connection_.Cached("SELECT propid FROM properties WHERE db = ?1 ORDER BY position");
  ce::sqlite::StatementUse usingProperties(properties);
  properties.Bind(1, int64_t{layout.oid});
  while (properties.Step() == SQLITE_ROW)
    layout.properties.push_back(static_cast<pim::CEPROPID>(properties.ColumnInt(0)));
  ce::sqlite::Statement& sorts = connection_.Cached(
      "SELECT number, position, key_flags, propid, flags FROM sort_orders WHERE db = ?1 ORDER BY number, position");
  ce::sqlite::StatementUse usingSorts(sorts);
  sorts.Bind(1, int64_t{layout.oid});
  while (sorts.Step() == SQLITE_ROW) {
    const auto number = static_cast<size_t>(sorts.ColumnInt(0));
    const auto position = static_cast<size_t>(sorts.ColumnInt(1));
    // Rows outside the fixed arrays are skipped instead of being written out of bounds.
    if (number >= CEDB_MAXSORTORDER || position >= CEDB_MAXSORTPROP) continue;
    // An order number with no rows stays a default order with wNumProps 0.
    if (layout.sortOrders.size() <= number) layout.sortOrders.resize(number + 1);
    SORTORDERSPECEX& order = layout.sortOrders[number];
    order.wKeyFlags = static_cast<WORD>(sorts.ColumnInt(2));
    order.rgPropID[position] = static_cast<pim::CEPROPID>(sorts.ColumnInt(3));
    order.rgdwFlags[position] = static_cast<DWORD>(sorts.ColumnInt(4));
    // wNumProps ends up as the highest position seen plus one.
    order.wNumProps = static_cast<WORD>(std::max<size_t>(order.wNumProps, position + 1));
  }
  return layout;
}

// Every record of the database; with no sort order the ORDER BY is oid alone, which is the order
// written.
std::optional<std::vector<CEOID>> VolumeFile::Order(const DatabaseLayout& layout, const SORTORDERSPECEX* sortOrder) {
  return Select(layout, sortOrder, {});
}

std::optional<std::vector<CEOID>> VolumeFile::Matches(const DatabaseLayout& layout, const SORTORDERSPECEX& sortOrder,
                                                      std::span<const pim::CEPROPVAL> values) {
  // A value seek gives 1 to wNumProps values, which are matched against the order's leading
  // properties.
  if (values.empty() || values.size() > sortOrder.wNumProps) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  return Select(layout, &sortOrder, values);
}

std::optional<std::vector<CEOID>> VolumeFile::Select(const DatabaseLayout& layout, const SORTORDERSPECEX* sortOrder,
                                                     std::span<const pim::CEPROPVAL> values) {
  // Example: one value on an order of declared property 1, descending, prepares SELECT oid FROM
  // records WHERE db = ?1 AND p1 = ?2 ORDER BY p1 IS NULL, p1 COLLATE CODEUNIT DESC, oid.
  std::string condition;
  std::string order;
  if (sortOrder != nullptr) {
    for (size_t i = 0; i < sortOrder->wNumProps; ++i) {
      const auto column = ColumnOf(layout, sortOrder->rgPropID[i]);
      // Each value must name the property at the same place in the sort order.
      if (!column || (i < values.size() && values[i].propid != sortOrder->rgPropID[i])) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
      }
      // The IS NULL term sorts 0 before 1 and is never descending, so a missing property stays
      // last in either direction; the final oid breaks ties in the order written.
      const std::string name = Column(*column);
      // Texts compare exactly, unit by unit (BINARY equality); a missing
      // property equals nothing.
      if (i < values.size()) condition += " AND " + name + " = ?" + std::to_string(i + 2);
      // A record lacking the property comes after those that have it.
      order += name + " IS NULL, " + name + " COLLATE " + kCodeUnitCollation +
               ((sortOrder->rgdwFlags[i] & CEDB_SORT_DESCENDING) != 0 ? " DESC, " : ", ");
    }
  }
  ce::sqlite::Statement& select =
      connection_.Cached("SELECT oid FROM records WHERE db = ?1" + condition + " ORDER BY " + order + "oid");
  if (!select.valid()) {
    SetLastError(ERROR_BADDB);
    return std::nullopt;
  }
  ce::sqlite::StatementUse use(select);
  select.Bind(1, int64_t{layout.oid});
  for (size_t i = 0; i < values.size(); ++i) {
    // A missing value, or one of the wrong type, equals no record, so the answer is an empty list
    // rather than a failure.
    if (std::holds_alternative<std::monostate>(values[i].value)) return std::vector<CEOID>();
    if (!Bind(select, static_cast<int>(i + 2), values[i].propid, values[i].value)) return std::vector<CEOID>();
  }
  std::vector<CEOID> records;
  int rc;
  while ((rc = select.Step()) == SQLITE_ROW) records.push_back(static_cast<CEOID>(select.ColumnInt(0)));
  // Any step result other than DONE fails the whole list.
  if (rc != SQLITE_DONE) {
    SetLastError(ERROR_BADDB);
    return std::nullopt;
  }
  return records;
}

// Answers false, without setting a last error, when the record is not a row of this database.
// Result column 0 is the oid, so property column i is result column i + 1.
bool VolumeFile::Read(const DatabaseLayout& layout, CEOID record, std::span<const pim::CEPROPID> ids,
                      std::vector<pim::CEPROPVAL>* values) {
  ce::sqlite::Statement& select =
      connection_.Cached("SELECT oid" + RecordColumns() + " FROM records WHERE oid = ?1 AND db = ?2");
  ce::sqlite::StatementUse use(select);
  select.Bind(1, int64_t{record});
  select.Bind(2, int64_t{layout.oid});
  if (select.Step() != SQLITE_ROW) return false;
  values->clear();
  for (const pim::CEPROPID id : ids) {
    const auto column = ColumnOf(layout, id);
    // A property the database does not declare reads as not found instead of failing.
    pim::PropertyData value = column ? ColumnValue(select, static_cast<int>(*column + 1), id) : std::monostate{};
    const WORD flags = std::holds_alternative<std::monostate>(value) ? pim::CEDB_PROPNOTFOUND : 0;
    values->push_back({id, flags, std::move(value)});
  }
  return true;
}

CEOID VolumeFile::Insert(const DatabaseLayout& layout, std::span<const pim::CEPROPVAL> values) {
  // The record's value per column, each property at most once.
  std::vector<pim::PropertyData> row(layout.properties.size());
  // given catches a property named twice. A value flagged CEDB_PROPDELETE still counts as given
  // but leaves its column NULL.
  std::vector<bool> given(layout.properties.size());
  for (const pim::CEPROPVAL& value : values) {
    const auto column = ColumnOf(layout, value.propid);
    if (!column || given[*column]) return Fail(ERROR_INVALID_PARAMETER);
    given[*column] = true;
    if ((value.flags & pim::CEDB_PROPDELETE) == 0) row[*column] = value.value;
  }
  std::string names;
  std::string slots;
  // Only the declared columns are named; the others keep their default NULL.
  for (size_t i = 0; i < row.size(); ++i) {
    names += ", " + Column(i);
    slots += ", ?" + std::to_string(i + 2);
  }
  // The statement text depends only on how many properties are declared, so one cached statement
  // serves inserts into every database with that count.
  ce::sqlite::Statement& insert = connection_.Cached("INSERT INTO records(db" + names + ") VALUES(?1" + slots + ")");
  ce::sqlite::StatementUse use(insert);
  insert.Bind(1, int64_t{layout.oid});
  for (size_t i = 0; i < row.size(); ++i) {
    if (!Bind(insert, static_cast<int>(i + 2), layout.properties[i], row[i])) return Fail(ERROR_INVALID_PARAMETER);
  }
  // Checked before the insert runs: a unique sort order clashes with any record of this database
  // whose key columns equal the new row's. IS treats NULL as equal to NULL, so two records that
  // both lack a key property clash. Example: unique on declared property 1 gives SELECT 1 FROM
  // records WHERE db = ?1 AND p1 IS ?3 LIMIT 1, where ?3 is that column's parameter number in the
  // insert.
  for (const SORTORDERSPECEX& order : layout.sortOrders) {
    if ((order.wKeyFlags & CEDB_SORT_UNIQUE) == 0) continue;
    std::string condition;
    for (size_t i = 0; i < order.wNumProps; ++i) {
      const auto column = ColumnOf(layout, order.rgPropID[i]);
      if (!column) continue;
      condition += " AND " + Column(*column) + " IS ?" + std::to_string(*column + 2);
    }
    ce::sqlite::Statement& clash = connection_.Cached("SELECT 1 FROM records WHERE db = ?1" + condition + " LIMIT 1");
    ce::sqlite::StatementUse usingClash(clash);
    clash.Bind(1, int64_t{layout.oid});
    // The whole row is bound with the insert's numbering, so each condition finds its column's
    // value at the parameter it names.
    for (size_t i = 0; i < row.size(); ++i) Bind(clash, static_cast<int>(i + 2), layout.properties[i], row[i]);
    if (clash.Step() == SQLITE_ROW) return Fail(ERROR_ALREADY_EXISTS);
  }
  if (insert.Step() != SQLITE_DONE) return Fail(connection_.LastError(ERROR_CANTWRITE));
  return static_cast<CEOID>(sqlite3_last_insert_rowid(connection_.get()));
}

bool VolumeFile::Delete(const DatabaseLayout& layout, CEOID record) {
  ce::sqlite::Statement& remove = connection_.Cached("DELETE FROM records WHERE oid = ?1 AND db = ?2");
  ce::sqlite::StatementUse use(remove);
  remove.Bind(1, int64_t{record});
  remove.Bind(2, int64_t{layout.oid});
  if (remove.Step() != SQLITE_DONE) return Fail(connection_.LastError(ERROR_CANTWRITE));
  // Zero changes means this database has no such record; the || turns that into FALSE with
  // ERROR_FILE_NOT_FOUND.
  return sqlite3_changes(connection_.get()) == 1 || Fail(ERROR_FILE_NOT_FOUND);
}

bool VolumeFile::Begin() {
  // IMMEDIATE takes the write lock now, so a busy volume is reported here as ERROR_BUSY rather
  // than at a later write.
  const int rc = connection_.Execute("BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) return true;
  return Fail(rc == SQLITE_BUSY ? ERROR_BUSY : connection_.LastError(ERROR_BADDB));
}

// COMMIT keeps every write made since Begin; ROLLBACK drops them all.
bool VolumeFile::End(bool commit) {
  return connection_.Execute(commit ? "COMMIT" : "ROLLBACK") == SQLITE_OK || Fail(connection_.LastError(ERROR_BADDB));
}

}  // namespace cedb
