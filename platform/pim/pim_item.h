// One contact of the store. What SetProps and the property streams change is
// held in the item until Save stores it (and tells every follower); reads see
// those changes over the stored values. An item whose contact was deleted,
// here or by another process, reads nothing and saves nothing
// (E_INVALIDARG).
#pragma once

#include <map>
#include <memory>
#include <span>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <boost/smart_ptr/intrusive_ref_counter.hpp>

#include "platform/pim/pim_store.h"
#include "platform/pim/pim_types.h"

namespace pim {

class PropertyStream;

class Item : public boost::intrusive_ref_counter<Item> {
 public:
  // `oid` 0: a new item, stored at its first Save.
  Item(std::shared_ptr<PimStore> store, int32_t oid, int folder);

  // The object identifier; 0 until the item is stored.
  int32_t GetOid() const { return oid_; }

  // One value per identifier, flagged CEDB_PROPNOTFOUND where there is none.
  // A stream property only says whether it is there: its bytes are read
  // through OpenProperty.
  HRESULT GetProps(std::span<const CEPROPID> ids, std::vector<CEPROPVAL>* values);
  // CEDB_PROPDELETE in a value's flags removes the property. The computed
  // properties (DisplayName, Sms, Mms) and the identifier are read-only, and
  // a value must be of its identifier's type: E_INVALIDARG, nothing taken.
  HRESULT SetProps(std::span<const CEPROPVAL> values);
  HRESULT Save();
  HRESULT Delete();
  // The phone's own contact card and editor for the item, owned by `owner`:
  // journalled as "contact card OID" and "contact editor OID". E_INVALIDARG
  // for an item not stored.
  HRESULT Display(HWND owner);
  HRESULT Edit(HWND owner);
  // A stream property, read (GENERIC_READ: E_FAIL when it has no bytes) or
  // written (GENERIC_WRITE: its bytes replaced at the stream's Commit).
  HRESULT OpenProperty(CEPROPID id, DWORD access, boost::intrusive_ptr<PropertyStream>* out);

 private:
  friend class PropertyStream;
  void TakeStream(CEPROPID id, std::vector<uint8_t> bytes);

  std::shared_ptr<PimStore> store_;
  int32_t oid_;
  int folder_;
  std::map<CEPROPID, PendingValue> pending_;
};

}  // namespace pim
