/*
 * Builds SQL over the items and props tables for a contacts collection that keeps only its
 * restriction texts and sort choice. Restrict checks a restriction once and stores its text in a
 * new collection; Condition reparses every stored restriction into a WHERE clause for each read,
 * for either the items table or the props table. CountRead and RowReads turn that clause into the
 * count query and the page queries, which get_Count, Oids and QueryPlan run through the store.
 */
#include "platform/pim/item_collection.h"

#include "platform/ce/errors.h"
#include "platform/pim/pim_item.h"
#include "platform/pim/pim_store.h"
#include "platform/pim/property_names.h"

namespace pim {
namespace {

// Only properties kept as rows in props can be sorted through the index of their values; the
// identifier, computed properties and streams are sorted by an expression instead.
bool IsStoredSort(CEPROPID id) {
  return id != PIMPR_OID && id != PIMPR_DISPLAY_NAME && id != PIMPR_SMS && id != PIMPR_MMS &&
         TypeOf(id) != CEVT_PIM_STREAM;
}

// Text values get the CASELESS collation appended; other types are ordered as stored.
std::string Collated(CEPROPID id, const std::string& value) {
  return TypeOf(id) == CEVT_LPWSTR ? value + " COLLATE CASELESS" : value;
}

}  // namespace

ItemCollection::ItemCollection(std::shared_ptr<PimStore> store, int folder)
    : store_(std::move(store)), folder_(folder) {}

// Phone property names are tried before the store's named properties, so a phone name wins over an
// equal store name.
std::optional<CEPROPID> ItemCollection::Resolve(std::u16string_view name) const {
  if (const auto id = PhonePropertyByName(name)) return id;
  CEPROPID id = 0;
  if (SUCCEEDED(store_->IdFromName(name, 0, &id))) return id;
  return std::nullopt;
}

HRESULT ItemCollection::Restrict(std::u16string_view restriction, boost::intrusive_ptr<ItemCollection>* out) {
  SqlCondition checked;
  const auto resolve = [this](std::u16string_view name) { return Resolve(name); };
  // Parsed here only to reject bad text; the SQL is discarded, and Condition parses the text again
  // for each read.
  if (const HRESULT hr = ParseRestriction(restriction, resolve, "i.oid", std::nullopt, &checked); FAILED(hr)) {
    return hr;
  }
  boost::intrusive_ptr<ItemCollection> restricted = new ItemCollection(store_, folder_);
  // The new collection inherits the earlier restrictions, so they all apply together; the sort
  // settings are not copied, which leaves the result unsorted.
  restricted->restrictions_ = restrictions_;
  restricted->restrictions_.emplace_back(restriction);
  *out = std::move(restricted);
  return S_OK;
}

HRESULT ItemCollection::Sort(std::u16string_view property, bool descending) {
  const std::optional<CEPROPID> id = Resolve(property);
  if (!id) return E_INVALIDARG;
  // Only the choice is stored; nothing is queried until a count or a read.
  sortBy_ = id;
  descending_ = descending;
  return S_OK;
}

HRESULT ItemCollection::Condition(std::string_view oidColumn, const std::optional<ValueColumn>& valueColumn,
                                  Read* read) const {
  const auto resolve = [this](std::u16string_view name) { return Resolve(name); };
  // The item's own row is at hand when the read is of the items; a read of
  // the properties looks each item up only when other folders have items.
  const std::string folder = std::to_string(folder_);
  // Reads of items test the folder column directly; reads of props skip the folder test when only
  // this folder has items, and otherwise check each item with EXISTS.
  if (oidColumn == "i.oid") {
    read->sql = "i.folder = " + folder;
  } else if (store_->HoldsOnlyFolder(folder_)) {
    read->sql = "1";
  } else {
    read->sql =
        "EXISTS (SELECT 1 FROM items f WHERE f.oid = " + std::string(oidColumn) + " AND f.folder = " + folder + ")";
  }
  for (const std::u16string& restriction : restrictions_) {
    SqlCondition condition;
    if (const HRESULT hr = ParseRestriction(restriction, resolve, oidColumn, valueColumn, &condition); FAILED(hr)) {
      return hr;
    }
    read->sql += " AND " + condition.sql;
    // needsValue turns true when any restriction compares the sort property's value, which means
    // every match holds that property.
    read->needsValue |= condition.needsValue;
    read->values.insert(read->values.end(), condition.values.begin(), condition.values.end());
  }
  return S_OK;
}

HRESULT ItemCollection::CountRead(Read* read) const {
  // Counted from the index of the sort property's values when every match
  // holds that property.
  if (sortBy_ && IsStoredSort(*sortBy_)) {
    // Counting over props is correct only when a restriction requires the sort value; otherwise
    // items lacking the property would go uncounted, so it falls back to the items table.
    Read holding;
    if (const HRESULT hr = Condition("s.oid", ValueColumn{*sortBy_, "s.value"}, &holding); FAILED(hr)) return hr;
    if (holding.needsValue) {
      read->sql = "SELECT count(*) FROM props s WHERE s.id = " + std::to_string(*sortBy_) + " AND " + holding.sql;
      read->values = std::move(holding.values);
      return S_OK;
    }
  }
  Read condition;
  if (const HRESULT hr = Condition("i.oid", std::nullopt, &condition); FAILED(hr)) return hr;
  read->sql = "SELECT count(*) FROM items i WHERE " + condition.sql;
  read->values = std::move(condition.values);
  return S_OK;
}

HRESULT ItemCollection::RowReads(int limit, int offset, std::vector<Read>* reads) const {
  // The limit and offset go into the SQL text rather than being bound.
  const std::string page = " LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(offset);
  const std::string direction = descending_ ? " DESC" : "";
  Read all;
  if (const HRESULT hr = Condition("i.oid", std::nullopt, &all); FAILED(hr)) return hr;
  if (!sortBy_) {
    // Unsorted reads page in identifier order.
    reads->push_back({"SELECT i.oid FROM items i WHERE " + all.sql + " ORDER BY i.oid" + page, all.values});
    return S_OK;
  }
  const CEPROPID id = *sortBy_;
  const std::string number = std::to_string(id);
  if (!IsStoredSort(id)) {
    // Computed sorts evaluate the property row by row and break ties by identifier in the same
    // direction.
    const std::string order = Collated(id, PropertyValueSql(id, "i.oid")) + direction + ", i.oid" + direction;
    reads->push_back({"SELECT i.oid FROM items i WHERE " + all.sql + " ORDER BY " + order + page, all.values});
    return S_OK;
  }
  // Those holding it straight from the index of the values, and those
  // lacking it in identifier order, looked for item by item so that a page
  // stops early; none lack it when the restriction asks for its value.
  Read holding;
  if (const HRESULT hr = Condition("s.oid", ValueColumn{id, "s.value"}, &holding); FAILED(hr)) return hr;
  // When a restriction reads the sort value, items lacking it cannot match, so the read of holders
  // alone is complete.
  const bool noneLack = holding.needsValue;
  holding.sql = "SELECT s.oid FROM props s WHERE s.id = " + number + " AND " + holding.sql + " ORDER BY " +
                Collated(id, "s.value") + direction + ", s.oid" + direction + page;
  if (noneLack) {
    reads->push_back(std::move(holding));
    return S_OK;
  }
  // Both reads carry the same LIMIT and OFFSET; Oids starts each at offset 0 and trims their
  // joined rows to the limit.
  Read lacking{"SELECT i.oid FROM items i WHERE " + all.sql +
                   " AND NOT EXISTS (SELECT 1 FROM props l WHERE l.oid = i.oid AND l.id = " + number +
                   ") ORDER BY i.oid" + direction + page,
               all.values};
  // Descending puts holders first and those lacking the property last, ascending the reverse, as
  // Sort promises.
  if (descending_) {
    reads->push_back(std::move(holding));
    reads->push_back(std::move(lacking));
  } else {
    reads->push_back(std::move(lacking));
    reads->push_back(std::move(holding));
  }
  return S_OK;
}

HRESULT ItemCollection::get_Count(int* count) {
  Read read;
  if (const HRESULT hr = CountRead(&read); FAILED(hr)) return hr;
  return store_->Query(
      read.sql, read.values, [&](const ce::sqlite::Statement& row) { *count = static_cast<int>(row.ColumnInt(0)); });
}

HRESULT ItemCollection::Oids(int limit, std::vector<int32_t>* oids) {
  oids->clear();
  std::vector<Read> reads;
  if (const HRESULT hr = RowReads(limit, 0, &reads); FAILED(hr)) return hr;
  for (const Read& read : reads) {
    // left is checked before each read, so the second read is skipped once the first fills the
    // page: with limit 5 and five items lacking the property, holders are never queried.
    const int left = limit - static_cast<int>(oids->size());
    if (left <= 0) break;
    const HRESULT hr = store_->Query(read.sql, read.values, [&](const ce::sqlite::Statement& row) {
      oids->push_back(static_cast<int32_t>(row.ColumnInt(0)));
    });
    if (FAILED(hr)) return hr;
  }
  // The last read may return up to limit rows past what was left, so the list is trimmed to limit.
  if (oids->size() > static_cast<size_t>(limit)) oids->resize(static_cast<size_t>(limit));
  return S_OK;
}

HRESULT ItemCollection::Item(int position, boost::intrusive_ptr<pim::Item>* out) {
  if (position < 1) return E_INVALIDARG;
  std::vector<int32_t> oids;
  // Reads the first `position` identifiers and takes the last: position 3 runs the reads for three
  // rows and uses the third.
  if (const HRESULT hr = Oids(position, &oids); FAILED(hr)) return hr;
  // Fewer rows than the position means the position is past the end.
  if (oids.size() < static_cast<size_t>(position)) return E_INVALIDARG;
  *out = new pim::Item(store_, oids.back(), folder_);
  return S_OK;
}

boost::intrusive_ptr<pim::Item> ItemCollection::ItemOf(int32_t oid) { return new pim::Item(store_, oid, folder_); }

std::vector<std::string> ItemCollection::QueryPlan() {
  std::vector<Read> reads;
  Read count;
  // Any failure to build gives an empty plan; the count's plan comes first, then those of the
  // reads for a one-row page.
  if (FAILED(CountRead(&count)) || FAILED(RowReads(1, 0, &reads))) return {};
  reads.insert(reads.begin(), std::move(count));
  std::vector<std::string> lines;
  for (const Read& read : reads) {
    const auto plan = store_->QueryPlan(read.sql, read.values);
    lines.insert(lines.end(), plan.begin(), plan.end());
  }
  return lines;
}

}  // namespace pim
