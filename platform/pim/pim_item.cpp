/*
 * Carries one contact between its callers and the store. Reads lay the item's held changes over
 * the stored values, and writes go only into the pending map until Save hands it to
 * PimStore::SaveItem. GetProps, SetProps, Save, Delete and OpenProperty first pass through
 * Exchange, so tests can count them or make them fail before the store is touched. Property
 * streams get their starting bytes from OpenProperty and give new bytes back through TakeStream,
 * which keeps them pending like any other value.
 */
#include "platform/pim/pim_item.h"

#include <algorithm>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/format.h"
#include "platform/pim/computed_properties.h"
#include "platform/pim/pim_faults.h"
#include "platform/pim/property_stream.h"

namespace pim {
namespace {

// Only these five types can be set. Any other type, CEVT_PIM_AUTO_I4 among them, fails here, so
// SetProps answers E_INVALIDARG.
bool FitsType(CEPROPID id, const PropertyData& value) {
  switch (TypeOf(id)) {
    case CEVT_LPWSTR: return std::holds_alternative<std::u16string>(value);
    case CEVT_FILETIME: return std::holds_alternative<FILETIME>(value);
    case CEVT_UI4: return std::holds_alternative<uint32_t>(value);
    case CEVT_BOOL: return std::holds_alternative<bool>(value);
    case CEVT_PIM_STREAM: return std::holds_alternative<std::monostate>(value);
    default: return false;
  }
}

}  // namespace

Item::Item(std::shared_ptr<PimStore> store, int32_t oid, int folder)
    : store_(std::move(store)), oid_(oid), folder_(folder) {}

HRESULT Item::GetProps(std::span<const CEPROPID> ids, std::vector<CEPROPVAL>* values) {
  if (const HRESULT hr = Exchange(Operation::GetProps); FAILED(hr)) return hr;
  // The requested properties and, when a computed one is among them,
  // whatever it is made of, in one read of the store.
  std::vector<CEPROPID> wanted(ids.begin(), ids.end());
  // The sources are appended after the requested ids, so the first ids.size() entries of stored
  // still line up with ids.
  if (std::ranges::any_of(ids, IsComputed)) {
    const auto sources = ComputedSources();
    wanted.insert(wanted.end(), sources.begin(), sources.end());
  }
  std::vector<CEPROPVAL> stored;
  // An unstored item has nothing in the store, so every wanted id starts as not found and only
  // pending values can fill it.
  if (oid_ != 0) {
    if (const HRESULT hr = store_->ReadProps(oid_, wanted, &stored); FAILED(hr)) return hr;
  } else {
    for (const CEPROPID id : wanted) stored.push_back({id, CEDB_PROPNOTFOUND, std::monostate{}});
  }
  // Pending changes override what is stored, and a removal reads as not found, so a read sees what
  // Save would store.
  for (CEPROPVAL& value : stored) {
    const auto pending = pending_.find(value.propid);
    if (pending == pending_.end()) continue;
    value.flags = pending->second.remove ? CEDB_PROPNOTFOUND : 0;
    value.value = pending->second.remove ? PropertyData{} : pending->second.value;
  }
  const auto text = [&](CEPROPID id) -> std::optional<std::u16string> {
    const auto at = std::ranges::find(stored, id, &CEPROPVAL::propid);
    if (at == stored.end() || (at->flags & CEDB_PROPNOTFOUND)) return std::nullopt;
    const auto* s = std::get_if<std::u16string>(&at->value);
    return s != nullptr ? std::optional(*s) : std::nullopt;
  };
  values->clear();
  for (size_t i = 0; i < ids.size(); ++i) {
    // ReadProps answers in the order asked, so stored[i] holds ids[i]'s value.
    CEPROPVAL value = stored[i];
    if (ids[i] == PIMPR_OID) {
      value = oid_ != 0 ? CEPROPVAL{PIMPR_OID, 0, oid_} : CEPROPVAL{PIMPR_OID, CEDB_PROPNOTFOUND, {}};
    } else if (IsComputed(ids[i])) {
      const auto computed = Compute(ids[i], text);
      value = computed ? CEPROPVAL{ids[i], 0, *computed} : CEPROPVAL{ids[i], CEDB_PROPNOTFOUND, {}};
    }
    values->push_back(std::move(value));
  }
  return S_OK;
}

HRESULT Item::SetProps(std::span<const CEPROPVAL> values) {
  if (const HRESULT hr = Exchange(Operation::SetProps); FAILED(hr)) return hr;
  // Every value is checked before any is taken, so one bad value rejects the whole call.
  for (const CEPROPVAL& value : values) {
    if (value.propid == PIMPR_OID || IsComputed(value.propid)) return E_INVALIDARG;
    if (!(value.flags & CEDB_PROPDELETE) && !FitsType(value.propid, value.value)) return E_INVALIDARG;
  }
  for (const CEPROPVAL& value : values) {
    if (value.flags & CEDB_PROPDELETE) {
      pending_[value.propid] = PendingValue{{}, {}, true};
    } else if (TypeOf(value.propid) != CEVT_PIM_STREAM) {
      // A stream's bytes come through its stream; its value here says nothing.
      pending_[value.propid] = PendingValue{value.value, {}, false};
    }
  }
  return S_OK;
}

HRESULT Item::Save() {
  if (const HRESULT hr = Exchange(Operation::Save); FAILED(hr)) return hr;
  // SaveItem writes the new identifier into oid_ only after its commit. On failure the pending
  // changes stay, so a later Save can try them again.
  if (const HRESULT hr = store_->SaveItem(&oid_, folder_, pending_); FAILED(hr)) return hr;
  pending_.clear();
  return S_OK;
}

HRESULT Item::Delete() {
  if (const HRESULT hr = Exchange(Operation::Delete); FAILED(hr)) return hr;
  if (oid_ == 0) return E_INVALIDARG;
  return store_->DeleteItem(oid_);
}

HRESULT Item::Display(HWND) {
  if (oid_ == 0) return E_INVALIDARG;
  return ce::AppendJournalLine(ce::Format(u"contact card %ld", oid_)) ? S_OK : E_FAIL;
}

HRESULT Item::Edit(HWND) {
  if (oid_ == 0) return E_INVALIDARG;
  return ce::AppendJournalLine(ce::Format(u"contact editor %ld", oid_)) ? S_OK : E_FAIL;
}

HRESULT Item::OpenProperty(CEPROPID id, DWORD access, boost::intrusive_ptr<PropertyStream>* out) {
  if (const HRESULT hr = Exchange(Operation::OpenProperty); FAILED(hr)) return hr;
  // At least one of GENERIC_READ and GENERIC_WRITE is needed. Write alone starts the stream empty,
  // without reading the store.
  if (TypeOf(id) != CEVT_PIM_STREAM || !(access & (GENERIC_READ | GENERIC_WRITE))) return E_INVALIDARG;
  std::vector<uint8_t> bytes;
  if (access & GENERIC_READ) {
    const auto pending = pending_.find(id);
    if (pending != pending_.end()) {
      // A property removed but not yet saved has no bytes to read, just like an unstored item with
      // nothing pending.
      if (pending->second.remove) return E_FAIL;
      bytes = pending->second.bytes;
    } else if (oid_ == 0) {
      return E_FAIL;
    } else if (const HRESULT hr = store_->ReadStream(oid_, id, &bytes); FAILED(hr)) {
      return hr;
    }
  }
  *out = new PropertyStream(this, id, access, std::move(bytes));
  return S_OK;
}

// This replaces any pending value, a removal included, so the bytes are stored at the next Save.
void Item::TakeStream(CEPROPID id, std::vector<uint8_t> bytes) {
  pending_[id] = PendingValue{std::monostate{}, std::move(bytes), false};
}

}  // namespace pim
