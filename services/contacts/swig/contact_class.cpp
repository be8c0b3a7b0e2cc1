/*
 * Declares the script class of a contact on a module. Each string property in the one property
 * list gets a getter, a setter and a read-write attribute, and the rest of the contact's members
 * are listed by hand. Attributes that have only a getter (ID, SMS, MMS, DisplayName) are read-only
 * to scripts. Delete goes through a free function, so its platform code reaches scripts wrapped in
 * DeleteResult, whose class is declared first under the name "HRESULT".
 */
#include "services/contacts/swig/contact_class.h"

#include <boost/date_time/gregorian/gregorian_types.hpp>

#include "services/contacts/contact_string_properties.h"
#include "services/contacts/poom_contact.h"

namespace Velora::services::contacts::bindings {
namespace {

using velora::swig::Function;

// What Delete answers a script: the platform's code in an object no script
// class reads.
struct DeleteResult {
  HRESULT value;
};

// Returns whatever the contact's Delete reports, wrapped without change.
DeleteResult DeleteContact(PoomContact& contact) { return {contact.Delete()}; }

// A string property's attribute is named as its constant, but for these two.
const char* AttributeName(ContactPropertyID id, const char* constantName) {
  // For example, the id BusinessAddressPostalCode gives the attribute "BusinessPostalCode", while
  // its Get and Set methods keep the property's own name.
  switch (id) {
    case BusinessAddressPostalCode: return "BusinessPostalCode";
    case Ringtone: return "RingTone";
    default: return constantName;
  }
}

}  // namespace

void DeclareContactClass(velora::swig::Module& module) {
  // Declared so that Delete's result has a script class; it offers no methods.
  module.Class<DeleteResult>("HRESULT", "HRESULT");
  auto contact = module.Class<PoomContact>("PoomContact", "Velora::services::contacts::PoomContact");
// Expanded once for each entry of VELORA_CONTACT_STRING_PROPERTIES: the methods take their names
// from Name, and the attribute takes its name from the id's constant through AttributeName.
#define VELORA_DECLARE_STRING_PROPERTY(Name, Id)       \
  contact.Method<&PoomContact::Get##Name>("Get" #Name) \
      .Method<&PoomContact::Set##Name>("Set" #Name)    \
      .Attribute<&PoomContact::Get##Name, &PoomContact::Set##Name>(AttributeName(Id, #Id));
  VELORA_CONTACT_STRING_PROPERTIES(VELORA_DECLARE_STRING_PROPERTY)
#undef VELORA_DECLARE_STRING_PROPERTY
  contact.Method<&PoomContact::GetIDForLua>("GetIDForLua")
      .Attribute<&PoomContact::GetIDForLua>("ID")
      .Method<&PoomContact::GetPicture>("GetPicture")
      .Method<&PoomContact::SetPictureByPath>("SetPictureByPath")
      .Method<&PoomContact::GetBirthday>("GetBirthday")
      .Method<&PoomContact::SetBirthday>("SetBirthday")
      .Attribute<&PoomContact::GetBirthday, &PoomContact::SetBirthday>("Birthday")
      .Method<&PoomContact::GetAnniversary>("GetAnniversary")
      .Method<&PoomContact::SetAnniversary>("SetAnniversary")
      // So spelled: the scripts read it under this name.
      .Attribute<&PoomContact::GetAnniversary, &PoomContact::SetAnniversary>("Anniversay")
      .Method<&PoomContact::GetSMS>("GetSMS")
      .Attribute<&PoomContact::GetSMS>("SMS")
      .Method<&PoomContact::GetMMS>("GetMMS")
      .Attribute<&PoomContact::GetMMS>("MMS")
      .Method<&PoomContact::GetDisplayName>("GetDisplayName")
      .Attribute<&PoomContact::GetDisplayName>("DisplayName")
      .Method<&PoomContact::GetDefaultContactMethodID>("GetDefaultContactMethodID")
      .Method<&PoomContact::SetDefaultContactMethod>("SetDefaultContactMethod")
      .Attribute<&PoomContact::GetDefaultContactMethodID, &PoomContact::SetDefaultContactMethod>(
          "DefaultContactMethodID")
      .Method<&PoomContact::IsZeqFavoriteScript>("IsZeqFavoriteScript")
      .Method<&PoomContact::SetZeqFavorite>("SetZeqFavorite")
      .Attribute<&PoomContact::IsZeqFavoriteScript, &PoomContact::SetZeqFavorite>("IsZeqFavorite")
      .Method<&PoomContact::GetProps>("GetProps")
      .Method<&PoomContact::SetProps>("SetProps")
      .Method<&PoomContact::ConnectVia>("ConnectVia")
      .Method<&PoomContact::ShowDetails>("ShowDetails")
      .Method<&PoomContact::EditDetails>("EditDetails")
      .Method("Delete", Function<&DeleteContact>)
      .Event<&PoomContact::ContactChanged>("ContactChanged");
}

}  // namespace Velora::services::contacts::bindings
