// The typed accessors of a contact: each reads or writes one property
// through the batch operations, and the two properties of the program's own.
#include <array>

#include "services/contacts/contact_property_table.h"
#include "services/contacts/poom_contact.h"

namespace Velora::services::contacts {
namespace {

// The order in which a contact's addresses are tried for its default.
constexpr std::array kDefaultMethodCandidates = {MobileTelephoneNumber,
                                                 HomeTelephoneNumber,
                                                 BusinessTelephoneNumber,
                                                 HomeTelephoneNumber2,
                                                 BusinessTelephoneNumber2,
                                                 CompanyTelephoneNumber,
                                                 AssistantTelephoneNumber,
                                                 PagerNumber,
                                                 CarTelephoneNumber,
                                                 RadioTelephoneNumber,
                                                 SMS,
                                                 EmailAddress1,
                                                 EmailAddress2,
                                                 EmailAddress3};

}  // namespace

// Reads one property through a batch of one. The result is not checked, so after a failed read the
// property keeps the value it was constructed with.
void PoomContact::GetProperty(ContactProperty* property) {
  ContactPropertyCollection batch;
  batch.AddProperty(property);
  GetProps(&batch);
}

// The entry is a copy, so the caller's property is not marked modified. SetProps's result is
// discarded, and a failed write goes unreported to the caller.
void PoomContact::WriteOne(const ContactProperty& property) {
  ContactProperty copy = property;
  ContactPropertyCollection batch;
  batch.AddProperty(&copy);
  SetProps(&batch);
}

// Empty, a failed read or a value that is not text all give an unset optional.
zentrix::optional<Velora::string> PoomContact::ReadString(ContactPropertyID id) {
  ContactProperty property(id);
  GetProperty(&property);
  if (!property.IsString()) return {};
  return property.GetString();
}

zentrix::optional<boost::gregorian::date> PoomContact::ReadDate(ContactPropertyID id) {
  ContactProperty property(id);
  GetProperty(&property);
  if (!property.IsDate()) return {};
  return property.GetDate();
}

// Each setter writes and commits at once through WriteOne; the getter reads through the cache.
#define VELORA_CONTACT_STRING_ACCESSORS(Name, Id)                                       \
  zentrix::optional<Velora::string> PoomContact::Get##Name() { return ReadString(Id); } \
  void PoomContact::Set##Name(const Velora::string& value) {                            \
    ContactProperty property(Id);                                                       \
    property.SetString(value);                                                          \
    WriteOne(property);                                                                 \
  }
VELORA_CONTACT_STRING_PROPERTIES(VELORA_CONTACT_STRING_ACCESSORS)
#undef VELORA_CONTACT_STRING_ACCESSORS

zentrix::optional<Velora::string> PoomContact::GetSMS() { return ReadString(SMS); }
zentrix::optional<Velora::string> PoomContact::GetMMS() { return ReadString(MMS); }
zentrix::optional<Velora::string> PoomContact::GetDisplayName() { return ReadString(DisplayName); }
zentrix::optional<boost::gregorian::date> PoomContact::GetBirthday() { return ReadDate(Birthday); }
zentrix::optional<boost::gregorian::date> PoomContact::GetAnniversary() { return ReadDate(Anniversary); }

// A date FileTimeFromDate cannot convert fails the commit and is dropped from the cache.
void PoomContact::SetBirthday(const boost::gregorian::date& value) {
  ContactProperty property(Birthday);
  property.SetDate(value);
  WriteOne(property);
}

void PoomContact::SetAnniversary(const boost::gregorian::date& value) {
  ContactProperty property(Anniversary);
  property.SetDate(value);
  WriteOne(property);
}

Velora::string PoomContact::GetIDForLua() {
  Velora::string text;
  // Without an item the text is "-1".
  text.format(u"%ld", m_ItemRef ? m_ItemRef->GetOid() : int32_t{-1});
  return text;
}

ContactPropertyID PoomContact::GetDefaultContactMethodID() {
  ContactProperty chosen(DefaultContactMethodID);
  GetProperty(&chosen);
  if (chosen.IsUnsignedLong()) {
    // The property holds the store's identifier of the method, not its id.
    const ContactPropertyID id = ContactPropertyFromPoomId(static_cast<pim::CEPROPID>(chosen.GetUnsignedLong()));
    if (IsContactMethod(id)) return id;
  }
  // Every candidate goes in one batch, so the store is asked at most once. The first candidate
  // with a value, in kDefaultMethodCandidates order, wins.
  std::array<ContactProperty, kDefaultMethodCandidates.size()> candidates;
  ContactPropertyCollection batch;
  for (size_t i = 0; i < candidates.size(); ++i) {
    candidates[i] = ContactProperty(kDefaultMethodCandidates[i]);
    batch.AddProperty(&candidates[i]);
  }
  GetProps(&batch);
  for (const ContactProperty& candidate : candidates) {
    if (candidate.HasValue()) return candidate.GetPropertyID();
  }
  // Returned even when the contact has no mobile number.
  return MobileTelephoneNumber;
}

void PoomContact::SetDefaultContactMethod(ContactPropertyID id) {
  if (!IsContactMethod(id)) return;
  ContactProperty property(DefaultContactMethodID);
  // Stores the method's identifier in the store, not its ContactPropertyID, which is the form
  // GetDefaultContactMethodID maps back.
  property.SetUnsignedLong(ContactPropertyTable()[id].poomId);
  WriteOne(property);
}

bool PoomContact::IsZeqFavoriteScript() {
  ContactProperty property(ZeqFavorite);
  GetProperty(&property);
  // False when the property has no value or is not a bool.
  return property.IsBool() && property.GetBool();
}

void PoomContact::SetZeqFavorite(bool favorite) {
  ContactProperty property(ZeqFavorite);
  property.SetBool(favorite);
  WriteOne(property);
}

}  // namespace Velora::services::contacts
