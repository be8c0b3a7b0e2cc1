#include "services/contacts/poom_query_result.h"

#include <algorithm>

#include "foundation/base/exception.h"
#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/errors.h"
#include "platform/ce/velora_assert.h"
#include "services/contacts/poom_database.h"

namespace Velora::services::contacts {

PoomQueryResult::PoomQueryResult(PoomDatabase* store) : m_Store(store) {
  m_Store->OnContactCreated.Connect(this, &PoomQueryResult::OnStoreContactChanged);
  m_Store->OnContactDeleted.Connect(this, &PoomQueryResult::OnStoreChanged);
  m_Store->OnContactChanged.Connect(this, &PoomQueryResult::OnStoreContactChanged);
}

PoomQueryResult::~PoomQueryResult() {
  // At exit the store releases its favourites while it is going: then it is
  // no longer the store in force, and its events go with it.
  if (PoomDatabase::Existing() == m_Store) {
    m_Store->OnContactCreated.Disconnect(this, &PoomQueryResult::OnStoreContactChanged);
    m_Store->OnContactDeleted.Disconnect(this, &PoomQueryResult::OnStoreChanged);
    m_Store->OnContactChanged.Disconnect(this, &PoomQueryResult::OnStoreContactChanged);
  }
}

void PoomQueryResult::SetItems(boost::intrusive_ptr<pim::ItemCollection> items) {
  m_Items = std::move(items);
  RebuildCache(ReadRows());
}

PoomQueryResult::Rows PoomQueryResult::ReadRows() {
  Rows rows;
  int count = 0;
  if (!m_Items || FAILED(m_Items->get_Count(&count)) || count < 0) return rows;
  rows.rawCount = static_cast<uint32_t>(count);
  if (FAILED(m_Items->Oids(static_cast<int>(std::min(rows.rawCount, m_MaxCount)), &rows.oids))) rows.oids.clear();
  return rows;
}

void PoomQueryResult::RebuildCache(Rows rows) {
  m_Cache.clear();
  m_Oids = std::move(rows.oids);
  m_Cache.resize(m_Oids.size());
  m_LastCount = rows.rawCount;
}

uint32_t PoomQueryResult::GetCount() { return static_cast<uint32_t>(m_Oids.size()); }

uint32_t PoomQueryResult::GetRawCount() { return m_LastCount; }

PoomContact* PoomQueryResult::GetItem(uint32_t index) {
  if (!m_Items) {
    throw Velora::Exception(Velora::string(u"Item collection not initialized."),
                            Velora::string(u"Velora::services::contacts::PoomQueryResult::GetItem"),
                            __LINE__);
  }
  if (index >= m_Oids.size()) return nullptr;
  if (!m_Cache[index]) m_Cache[index] = new PoomContact(m_Items->ItemOf(m_Oids[index]).get());
  return m_Cache[index].get();
}

void PoomQueryResult::OnStoreContactChanged(PoomContact*) { OnStoreChanged(0); }

// A changed count, or other contacts in the reported rows (two swapped by
// one sync), rebuild; a contact changed in place keeps its cached object.
void PoomQueryResult::OnStoreChanged(int32_t) {
  VELORA_ASSERT(OnUiThread());
  Rows rows = ReadRows();
  if (rows.rawCount == m_LastCount && rows.oids == m_Oids) return;
  RebuildCache(std::move(rows));
  CollectionReset();
}

}  // namespace Velora::services::contacts
