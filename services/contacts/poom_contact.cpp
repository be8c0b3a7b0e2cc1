/*
 * Reads and writes one contact's properties in the phone's PIM store through a cache kept per
 * contact object. GetProps checks the ids, drops the cache when NoteItemChanged has counted a
 * change of the item since the last fill, and answers cached entries directly. It sends the rest
 * to FetchProperties in one store exchange, and the first read after a drop takes every registered
 * non-stream property along. SetProps puts values into the cache as modified. CommitProperties
 * converts them with FillPropertyValue, writes byte arrays as streams, then calls SetProps and
 * Save on the item. The change counts are shared by all contact objects and touched on the UI
 * thread.
 */
#include "services/contacts/poom_contact.h"

#include <algorithm>
#include <iomanip>
#include <unordered_map>

#include "foundation/dispatch/ui_thread.h"
#include "platform/ce/errors.h"
#include "platform/ce/velora_assert.h"
#include "platform/pim/property_stream.h"
#include "services/contacts/contact_dates.h"
#include "services/contacts/contact_property_table.h"
#include "services/contacts/contacts_log.h"
#include "swig/runtime/binding_types.h"

namespace Velora::services::contacts {
namespace {

// The level at which a failed store write is logged.
constexpr int32_t kLevelError = 3;

// GetProps and SetProps check every entry with this before indexing ContactPropertyTable with its
// id, so a bad entry fails the call before anything is read or changed.
bool InTable(const ContactProperty* property) {
  return property != nullptr && property->GetPropertyID() >= 0 && property->GetPropertyID() < NumProperties;
}

// The stored value as the property's kind; Empty where there is none or the
// store's time lies past the dates boost can hold.
ContactProperty::Value FromStore(const pim::CEPROPVAL& stored) {
  // A record flagged as not found is Empty whatever its type.
  if (stored.flags & pim::CEDB_PROPNOTFOUND) return Empty{};
  // The kind comes from the type bits of the identifier, not from the variant. A text property
  // whose record holds no string reads as an empty string, while the other kinds read as Empty.
  switch (pim::TypeOf(stored.propid)) {
    case pim::CEVT_LPWSTR:
      if (const auto* text = std::get_if<std::u16string>(&stored.value)) {
        return Velora::string(text->c_str(), static_cast<int32_t>(text->size()));
      }
      return Velora::string(u"");
    case pim::CEVT_FILETIME:
      if (const auto* time = std::get_if<FILETIME>(&stored.value)) {
        // DateFromFileTime gives nothing for a time it cannot convert, which then reads as Empty.
        if (const auto day = DateFromFileTime(*time)) return *day;
      }
      return Empty{};
    case pim::CEVT_UI4:
      if (const auto* number = std::get_if<uint32_t>(&stored.value)) return static_cast<unsigned long>(*number);
      return Empty{};
    case pim::CEVT_BOOL:
      if (const auto* flag = std::get_if<bool>(&stored.value)) return *flag;
      return Empty{};
    case pim::CEVT_PIM_AUTO_I4:
      if (const auto* number = std::get_if<int32_t>(&stored.value)) return static_cast<long>(*number);
      return Empty{};
    default: return Empty{};
  }
}

// The record SetProps takes; false (E_UNEXPECTED) for a value that cannot be
// written: none at all, or a special date.
bool FillPropertyValue(const ContactProperty& property, pim::CEPROPVAL* out) {
  // The identifier comes from the table, so a named property the store has not registered goes out
  // as 0.
  out->propid = ContactPropertyTable()[property.GetPropertyID()].poomId;
  out->flags = 0;
  struct Visitor {
    pim::CEPROPVAL* out;
    // Returning false here makes CommitProperties reject the whole commit.
    bool operator()(const Empty&) const { return false; }
    bool operator()(unsigned long value) const {
      out->value = static_cast<uint32_t>(value);
      return true;
    }
    bool operator()(long value) const {
      out->value = static_cast<int32_t>(value);
      return true;
    }
    // A date FileTimeFromDate cannot convert leaves the record unset and reports false.
    bool operator()(const boost::gregorian::date& day) const {
      const auto time = FileTimeFromDate(day);
      if (time) out->value = *time;
      return time.has_value();
    }
    bool operator()(const Velora::string& text) const {
      out->value = std::u16string(text.view());
      return true;
    }
    // The record carries no value. CommitProperties writes the bytes through WritePropertyStream
    // before SetProps.
    bool operator()(const ByteArray&) const {
      out->value = std::monostate{};
      return true;
    }
    bool operator()(bool value) const {
      out->value = value;
      return true;
    }
  };
  return boost::apply_visitor(Visitor{out}, property.GetValue());
}

// How often the store reported each item changed; touched on the UI thread
// only.
std::unordered_map<int32_t, uint64_t>& ItemChanges() {
  // Keyed by the item's object identifier. A count is never reset or removed, so it only grows,
  // and each contact compares it with its own m_SeenChanges.
  static std::unordered_map<int32_t, uint64_t> changes;
  return changes;
}

}  // namespace

void PoomContact::NoteItemChanged(int32_t oid) {
  VELORA_ASSERT(OnUiThread());
  // For an oid not yet noted, operator[] creates the count at 0, so the first change makes it 1
  // and no longer matches "never noted".
  ++ItemChanges()[oid];
}

uint64_t PoomContact::ChangesOfItem() const {
  // A contact without an item always sees 0, so counted changes never make its cache stale.
  if (!m_ItemRef) return 0;
  const auto at = ItemChanges().find(m_ItemRef->GetOid());
  return at == ItemChanges().end() ? 0 : at->second;
}

PoomContact::PoomContact(pim::Item* item) : m_ItemRef(item) {}

PoomContact::~PoomContact() { Detach(); }

zentrix::SwigScriptObject PoomContact::GetScriptObject() { return {velora::swig::TypeOf<PoomContact>(), this, false}; }

// Also drops modified values that were never committed.
void PoomContact::ClearCache() {
  m_CacheValid = false;
  m_HoldsEveryValue = false;
  m_PropertyCache.clear();
}

// Afterwards a read that misses the cache fails, because FetchProperties finds no item.
void PoomContact::Detach() {
  ClearCache();
  m_PictureCache = ContactPicture{};
  m_ItemRef.reset();
}

GetPropertyResult::Value PoomContact::GetProps(ContactPropertyCollection* properties) {
  const uint32_t count = properties->GetCount();
  for (uint32_t i = 0; i < count; ++i) {
    if (!InTable(properties->GetItem(i))) return GetPropertyResult::Failed;
  }
  // For example, if the cache was filled at count 2 and the store has since noted one change, the
  // count is 3 and the cache is dropped.
  const uint64_t changes = ChangesOfItem();
  if (changes != m_SeenChanges) m_CacheValid = false;
  if (!m_CacheValid) {
    m_PropertyCache.clear();
    m_HoldsEveryValue = false;
  }
  std::vector<pim::CEPROPID> ids;
  std::vector<ContactProperty*> entries;
  for (uint32_t i = 0; i < count; ++i) {
    ContactProperty* entry = properties->GetItem(i);
    const auto cached = m_PropertyCache.find(entry->GetPropertyID());
    if (cached != m_PropertyCache.end()) {
      *entry = *cached->second;
    } else if (m_HoldsEveryValue &&
               pim::TypeOf(ContactPropertyTable()[entry->GetPropertyID()].poomId) != pim::CEVT_PIM_STREAM) {
      entry->Fill(entry->GetPropertyID(), Empty{});
    } else {
      // ids and entries stay index-aligned; FetchProperties copies result i back into entries[i].
      ids.push_back(ContactPropertyTable()[entry->GetPropertyID()].poomId);
      entries.push_back(entry);
    }
  }
  // Recorded before the fetch; a failed fetch returns before the cache is marked valid, so the
  // next call drops it and reads again.
  m_SeenChanges = changes;
  std::vector<ContactPropertyID> wanted;
  for (ContactProperty* entry : entries) wanted.push_back(entry->GetPropertyID());
  // Right after a drop the cache is empty and every entry misses, so wanted is empty only when the
  // call has no entries.
  const bool everyValue = !m_CacheValid && !wanted.empty();
  if (everyValue) {
    // The first read since the item last changed takes every other value
    // along in the same exchange: a list row or a card reads several, and
    // each would otherwise go to the store on its own.
    for (int id = 0; id < NumProperties; ++id) {
      const pim::CEPROPID poomId = ContactPropertyTable()[id].poomId;
      // Skips unregistered properties (identifier 0), streams, and identifiers already requested,
      // so each identifier is asked for once. Those taken along are appended after the requested
      // ones, beyond entries.size().
      if (poomId == 0 || pim::TypeOf(poomId) == pim::CEVT_PIM_STREAM || std::ranges::find(ids, poomId) != ids.end()) {
        continue;
      }
      ids.push_back(poomId);
      wanted.push_back(static_cast<ContactPropertyID>(id));
    }
  }
  // If a stream read fails, the other values are still cached, but the call answers Failed and the
  // cache is not marked valid.
  if (!ids.empty() && FAILED(FetchProperties(ids, wanted, entries))) return GetPropertyResult::Failed;
  // OR keeps the flag of an earlier full read when a later call only fills misses.
  m_HoldsEveryValue |= everyValue;
  m_CacheValid = true;
  return GetPropertyResult::Success;
}

HRESULT PoomContact::FetchProperties(const std::vector<pim::CEPROPID>& ids,
                                     const std::vector<ContactPropertyID>& wanted,
                                     const std::vector<ContactProperty*>& entries) {
  // A contact without an item has nothing to read from.
  if (!m_ItemRef) return E_UNEXPECTED;
  std::vector<pim::CEPROPVAL> values;
  // Each record in values is read as the answer to the identifier at the same index in ids.
  HRESULT hr = m_ItemRef->GetProps(ids, &values);
  if (FAILED(hr)) return hr;
  for (size_t i = 0; i < ids.size(); ++i) {
    // The entry's own id: an unregistered named property has identifier 0,
    // which no reverse look-up finds.
    const ContactPropertyID id = wanted[i];
    // What was only taken along and is not there need not be kept: the
    // cache then holds every value there is.
    if (i >= entries.size() && (values[i].flags & pim::CEDB_PROPNOTFOUND)) continue;
    auto property = std::make_unique<ContactProperty>(id);
    // A stream's record holds no value, so its bytes are read through the stream. On failure the
    // property stays as constructed, the error is kept for the caller, and the loop goes on.
    if (pim::TypeOf(ids[i]) == pim::CEVT_PIM_STREAM) {
      ByteArray bytes;
      const HRESULT read = ReadPropertyStream(ids[i], &bytes);
      if (SUCCEEDED(read)) {
        property->Fill(id, bytes);
      } else {
        hr = read;
      }
    } else {
      property->Fill(id, FromStore(values[i]));
    }
    // Only requested entries are copied; values taken along only go to the cache.
    if (i < entries.size()) *entries[i] = *property;
    // Pictures are read anew each time: only their decoded form is kept.
    if (id != Picture) m_PropertyCache[id] = std::move(property);
  }
  return hr;
}

HRESULT PoomContact::ReadPropertyStream(pim::CEPROPID id, ByteArray* bytes) {
  boost::intrusive_ptr<pim::PropertyStream> stream;
  // A property that cannot be opened answers E_INVALIDARG rather than the store's code.
  if (!m_ItemRef || FAILED(m_ItemRef->OpenProperty(id, pim::GENERIC_READ, &stream))) return E_INVALIDARG;
  // Seeking to the end yields the size, and the second seek rewinds for the read. An empty stream,
  // or one too long for the ULONG count the read takes, is refused.
  uint64_t size = 0;
  if (FAILED(stream->Seek(0, pim::STREAM_SEEK_END, &size)) || FAILED(stream->Seek(0, pim::STREAM_SEEK_SET, nullptr)) ||
      size == 0 || size > UINT32_MAX) {
    return E_UNEXPECTED;
  }
  // The nothrow form returns null instead of throwing, which the next line turns into
  // E_OUTOFMEMORY.
  boost::shared_array<unsigned char> buffer(new (std::nothrow) unsigned char[size]());
  if (!buffer) return E_OUTOFMEMORY;
  ULONG read = 0;
  const HRESULT hr = stream->Read(buffer.get(), static_cast<ULONG>(size), &read);
  if (FAILED(hr)) return hr;
  *bytes = ByteArray{buffer, read};
  return S_OK;
}

// Two passes: the first rejects an out-of-table id before anything changes and passes over nulls;
// the second copies the entries into the cache until it meets a null.
SetPropertyResult::Value PoomContact::SetProps(ContactPropertyCollection* properties) {
  const uint32_t count = properties->GetCount();
  for (uint32_t i = 0; i < count; ++i) {
    const ContactProperty* entry = properties->GetItem(i);
    if (entry != nullptr && !InTable(entry)) return SetPropertyResult::WriteFailed;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const ContactProperty* entry = properties->GetItem(i);
    if (entry == nullptr) return SetPropertyResult::NullProperty;
    // operator[] makes an empty slot for an id not yet cached, and the next line fills it.
    std::unique_ptr<ContactProperty>& cached = m_PropertyCache[entry->GetPropertyID()];
    if (!cached) cached = std::make_unique<ContactProperty>(entry->GetPropertyID());
    *cached = *entry;
    cached->SetModified(true);
  }
  // Commits into the contact's own item; a contact without one gets WriteFailed and its values
  // stay modified.
  return FAILED(CommitProperties(nullptr)) ? SetPropertyResult::WriteFailed : SetPropertyResult::Success;
}

HRESULT PoomContact::CommitProperties(pim::Item* target) {
  // With neither a target nor an item there is nowhere to write.
  if (target == nullptr) target = m_ItemRef.get();
  if (target == nullptr) return E_INVALIDARG;
  std::vector<ContactProperty*> modified;
  // Collects every modified value, including those left by an earlier commit that failed.
  for (const auto& [id, property] : m_PropertyCache) {
    if (property->IsModified()) modified.push_back(property.get());
  }
  // Nothing modified: S_OK, and the item is not saved.
  if (modified.empty()) return S_OK;
  std::vector<pim::CEPROPVAL> values(modified.size());
  bool unwritable = false;
  // Every value is converted before the check, so one value that cannot be written stops the whole
  // commit.
  for (size_t i = 0; i < modified.size(); ++i) unwritable |= !FillPropertyValue(*modified[i], &values[i]);
  if (unwritable) {
    // A value that cannot be written leaves the cache: kept modified, it
    // would fail every later write of this contact. The others stay
    // modified for the next commit.
    std::erase_if(m_PropertyCache, [](const auto& entry) {
      pim::CEPROPVAL probe;
      return entry.second->IsModified() && !FillPropertyValue(*entry.second, &probe);
    });
    return E_UNEXPECTED;
  }
  // Streams are written before SetProps. The first failure returns with every value still
  // modified.
  for (size_t i = 0; i < modified.size(); ++i) {
    if (modified[i]->IsByteArray()) {
      if (const HRESULT hr = WritePropertyStream(target, values[i].propid, modified[i]->GetByteArray()); FAILED(hr)) {
        return hr;
      }
    }
  }
  HRESULT hr = target->SetProps(values);
  // Logs any answer other than S_OK, but only a failure stops the commit.
  if (hr != S_OK) {
    LogContacts(kLevelError, [&](Velora::Log::LogStream& line) {
      line << u"Setting props failed with hr = 0x" << std::hex << static_cast<uint32_t>(hr) << u"\n";
    });
  }
  if (FAILED(hr)) return hr;
  hr = target->Save();
  if (SUCCEEDED(hr)) {
    // Values are marked unmodified only once Save succeeds; a failed save leaves them for the next
    // commit.
    for (ContactProperty* property : modified) property->SetModified(false);
    if (!m_ItemRef) m_ItemRef = target;
  }
  return hr;
}

// Opens the property for writing, writes the whole array and commits the stream.
HRESULT PoomContact::WritePropertyStream(pim::Item* target, pim::CEPROPID id, const ByteArray& bytes) {
  boost::intrusive_ptr<pim::PropertyStream> stream;
  if (target == nullptr || FAILED(target->OpenProperty(id, pim::GENERIC_WRITE, &stream))) return E_INVALIDARG;
  if (const HRESULT hr = stream->Write(bytes.bytes.get(), bytes.length, nullptr); FAILED(hr)) return hr;
  return stream->Commit(0);
}

}  // namespace Velora::services::contacts
