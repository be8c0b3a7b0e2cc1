// One contact of the phone's store, over the store's item. Values read or
// written are kept in a cache per contact (never the picture's bytes), so
// that lists and scripts asking again do not go back to the store; a write
// puts its values into the cache as modified and commits them at once.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <boost/date_time/gregorian/gregorian_types.hpp>
#include <boost/intrusive_ptr.hpp>

#include "foundation/base/optional.h"
#include "foundation/base/ref_counted.h"
#include "foundation/events/event.h"
#include "foundation/lua/script_object.h"
#include "foundation/strings/bstring.h"
#include "platform/pim/pim_item.h"
#include "services/contacts/contact_picture.h"
#include "services/contacts/contact_property_collection.h"
#include "services/contacts/contact_string_properties.h"
#include "services/contacts/property_results.h"

namespace Velora::services::contacts {

class PoomContact : public RefCounted, public zentrix::IGetScriptObject {
 public:
  // `item` null: a contact not (yet) in the store.
  explicit PoomContact(pim::Item* item);
  ~PoomContact() override;

  // Offered to scripts; the service itself never fires it.
  zentrix::event<void()> ContactChanged;

  // Fills each entry's value from the cache, asking the store in one exchange
  // for those not cached. Failed, nothing read, for a null entry or an id of
  // NumProperties or more.
  GetPropertyResult::Value GetProps(ContactPropertyCollection* properties);
  // Puts the values into the cache as modified and commits them. A null
  // entry answers NullProperty (the entries before it stay modified for the
  // next commit); an id of NumProperties or more WriteFailed, nothing taken.
  SetPropertyResult::Value SetProps(ContactPropertyCollection* properties);
  void GetProperty(ContactProperty* property);

#define VELORA_CONTACT_STRING_ACCESSORS(Name, Id) \
  zentrix::optional<Velora::string> Get##Name();  \
  void Set##Name(const Velora::string& value);
  VELORA_CONTACT_STRING_PROPERTIES(VELORA_CONTACT_STRING_ACCESSORS)
#undef VELORA_CONTACT_STRING_ACCESSORS

  zentrix::optional<Velora::string> GetSMS();
  zentrix::optional<Velora::string> GetMMS();
  zentrix::optional<Velora::string> GetDisplayName();
  zentrix::optional<boost::gregorian::date> GetBirthday();
  zentrix::optional<boost::gregorian::date> GetAnniversary();
  void SetBirthday(const boost::gregorian::date& value);
  void SetAnniversary(const boost::gregorian::date& value);

  // The picture, decoded once and kept until the item changes; none when
  // there is none, it cannot be decoded or a side is over 4096. Never throws.
  zentrix::optional<ContactPicture> GetPicture();
  // Stores the image file as the picture: a JPEG at quality 50, the shorter
  // side brought to 256 when a side is larger (never enlarged). WriteFailed
  // for any failure.
  SetPropertyResult::Value SetPictureByPath(const Velora::string& path);

  // Calls (a phone number), mails or texts (an address) the contact through
  // `method`, DefaultContactMethodID for its default one; false, doing
  // nothing, when the method has no value or is not a contact method.
  bool ConnectVia(ContactPropertyID method);
  // The phone's own card and editor for the contact; nothing without an item.
  void ShowDetails();
  void EditDetails();
  // Deletes the item and detaches whatever the store answers; E_INVALIDARG
  // without an item.
  HRESULT Delete();

  // The item's object identifier as decimal text; "-1" without an item.
  Velora::string GetIDForLua();
  // The contact method property 68 names, else the first of the candidates
  // that has a value, else MobileTelephoneNumber.
  ContactPropertyID GetDefaultContactMethodID();
  // Ignored unless `id` is a contact method.
  void SetDefaultContactMethod(ContactPropertyID id);
  bool IsZeqFavoriteScript();
  void SetZeqFavorite(bool favorite);

  // Writes every modified cached property into `target` (null: the contact's
  // own item) and saves it; a contact without an item adopts the target.
  HRESULT CommitProperties(pim::Item* target);
  // Leaves the store: cache emptied, item released.
  void Detach();
  // The store saw the item of `oid` change: every contact object of it reads
  // its values anew on next use. UI thread only.
  static void NoteItemChanged(int32_t oid);

  pim::Item* GetItem() const { return m_ItemRef.get(); }

  // Listeners of the store's events get the contact as a script object
  // they do not own.
  zentrix::SwigScriptObject GetScriptObject() override;

 private:
  // Reads `ids` (of the properties `wanted`) and caches them; the first
  // entries.size() are also copied into `entries`.
  HRESULT FetchProperties(const std::vector<pim::CEPROPID>& ids, const std::vector<ContactPropertyID>& wanted,
                          const std::vector<ContactProperty*>& entries);
  HRESULT ReadPropertyStream(pim::CEPROPID id, ByteArray* bytes);
  HRESULT WritePropertyStream(pim::Item* target, pim::CEPROPID id, const ByteArray& bytes);
  zentrix::optional<Velora::string> ReadString(ContactPropertyID id);
  zentrix::optional<boost::gregorian::date> ReadDate(ContactPropertyID id);
  void WriteOne(const ContactProperty& property);
  void ClearCache();

  // The changes noted of the item when the cache was last filled.
  uint64_t ChangesOfItem() const;

  bool m_CacheValid = false;
  // Filled by a read that took every value along: a property missing from
  // the cache (but the picture) has no value.
  bool m_HoldsEveryValue = false;
  uint64_t m_SeenChanges = 0;
  ContactPicture m_PictureCache;
  uint64_t m_PictureChanges = 0;
  std::map<ContactPropertyID, std::unique_ptr<ContactProperty>> m_PropertyCache;
  boost::intrusive_ptr<pim::Item> m_ItemRef;
};

}  // namespace Velora::services::contacts
