// The live answer of a contacts query: at most fifteen rows of a restricted
// and sorted collection of the store, a contact made for a row only when it
// is read. The rows change only when the store's change notification is
// handled (on the UI thread): a count changed, or other contacts in the
// reported rows, rebuild them and fire CollectionReset once; until then the
// count and the rows answer as before, and a row deleted meanwhile reads
// nothing.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "platform/pim/item_collection.h"
#include "services/common/database/query_result.h"
#include "services/contacts/poom_contact.h"

namespace Velora::services::contacts {

class PoomDatabase;

class PoomQueryResult : public Velora::database::IQueryResult<PoomContact> {
 public:
  // Follows the store's three events until destroyed.
  explicit PoomQueryResult(PoomDatabase* store);
  ~PoomQueryResult() override;

  // The collection to answer from (null: none), read at once.
  void SetItems(boost::intrusive_ptr<pim::ItemCollection> items);

  // The collection's count, at most fifteen.
  uint32_t GetCount() override;
  // Null at or past GetCount; throws Velora::Exception without a collection.
  PoomContact* GetItem(uint32_t index) override;
  // The collection's own count; 0 without one or when it cannot be counted.
  uint32_t GetRawCount();

 private:
  struct Rows {
    uint32_t rawCount = 0;
    std::vector<int32_t> oids;
  };
  Rows ReadRows();
  void RebuildCache(Rows rows);
  void OnStoreChanged(int32_t);
  void OnStoreContactChanged(PoomContact*);

  PoomDatabase* m_Store;
  boost::intrusive_ptr<pim::ItemCollection> m_Items;
  std::vector<boost::intrusive_ptr<PoomContact>> m_Cache;
  std::vector<int32_t> m_Oids;
  uint32_t m_LastCount = 0;
  uint32_t m_MaxCount = 15;
};

}  // namespace Velora::services::contacts
