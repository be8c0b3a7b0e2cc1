// The items of the contacts folder as a collection: restricted by the
// restriction grammar, sorted by a property, counted and read by position
// (from 1). It holds no rows: every count and read asks pim.db as it is then.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include "platform/ce/types.h"
#include "platform/pim/pim_types.h"
#include "platform/pim/restriction.h"

namespace pim {

class Item;
class PimStore;

class ItemCollection : public boost::intrusive_ref_counter<ItemCollection> {
 public:
  ItemCollection(std::shared_ptr<PimStore> store, int folder);

  // The items of this collection that also meet `restriction`, unsorted;
  // E_INVALIDARG when it breaks the grammar, names a field nobody knows or
  // compares a field with a value of another kind.
  HRESULT Restrict(std::u16string_view restriction, boost::intrusive_ptr<ItemCollection>* out);
  // By the property's value, texts without regard to case, ties by
  // identifier; items lacking the property come first ascending, last
  // descending. E_INVALIDARG for a property nobody knows.
  HRESULT Sort(std::u16string_view property, bool descending);
  HRESULT get_Count(int* count);
  // The item at `position`, from 1.
  HRESULT Item(int position, boost::intrusive_ptr<pim::Item>* out);
  // The identifiers of the first `limit` items, in order.
  HRESULT Oids(int limit, std::vector<int32_t>* oids);
  // The item of an identifier Oids answered, which reads nothing once it is
  // gone.
  boost::intrusive_ptr<pim::Item> ItemOf(int32_t oid);
  // The plans of the count and the reads, for those who check that an index
  // answers them.
  std::vector<std::string> QueryPlan();

 private:
  struct Read {
    std::string sql;
    std::vector<BoundValue> values;
    bool needsValue = false;
  };
  std::optional<CEPROPID> Resolve(std::u16string_view name) const;
  HRESULT Condition(std::string_view oidColumn, const std::optional<ValueColumn>& valueColumn, Read* read) const;
  HRESULT CountRead(Read* read) const;
  // In order: with a stored sort property, those lacking it, then those
  // holding it; otherwise one read.
  HRESULT RowReads(int limit, int offset, std::vector<Read>* reads) const;

  std::shared_ptr<PimStore> store_;
  int folder_;
  std::vector<std::u16string> restrictions_;
  std::optional<CEPROPID> sortBy_;
  bool descending_ = false;
};

}  // namespace pim
