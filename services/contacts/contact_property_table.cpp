#include "services/contacts/contact_property_table.h"

#include <algorithm>

#include "platform/ce/text.h"

namespace Velora::services::contacts {
ContactPropertyTableType& ContactPropertyTable() {
  static ContactPropertyTableType table = {{
      {0x10000066, u"OID"},                        // 0 ID
      {0x0081001F, u"Prefix"},                     // 1 Title
      {0x0082001F, u"FirstName"},                  // 2 FirstName
      {0x0083001F, u"MiddleName"},                 // 3 MiddleName
      {0x0084001F, u"LastName"},                   // 4 LastName
      {0x0086001F, u"Nickname"},                   // 5 NickName
      {0x0085001F, u"Suffix"},                     // 6 Suffix
      {0x00FF0064, u"Picture"},                    // 7 Picture
      {0x008A001F, u"CompanyName"},                // 8 CompanyName
      {0x008B001F, u"Department"},                 // 9 Department
      {0x008C001F, u"JobTitle"},                   // 10 JobTitle
      {0x0080001F, u"FileAs"},                     // 11 FileAs
      {0x0097001F, u"BusinessTelephoneNumber"},    // 12 BusinessTelephoneNumber
      {0x009B001F, u"BusinessFaxNumber"},          // 13 BusinessFaxNumber
      {0x10C0001F, u"BusinessAddress"},            // 14 BusinessAddress
      {0x00C1001F, u"BusinessAddressStreet"},      // 15 BusinessAddressStreet
      {0x00C2001F, u"BusinessAddressCity"},        // 16 BusinessAddressCity
      {0x00C3001F, u"BusinessAddressState"},       // 17 BusinessAddressState
      {0x00C4001F, u"BusinessAddressPostalCode"},  // 18 BusinessAddressPostalCode
      {0x00C5001F, u"BusinessAddressCountry"},     // 19 BusinessAddressCountry
      {0x0093001F, u"IM1Address"},                 // 20 IMAddress1
      {0x0090001F, u"Email1Address"},              // 21 EmailAddress1
      {0x0096001F, u"MobileTelephoneNumber"},      // 22 MobileTelephoneNumber
      {0x00A8001F, u"RingTone"},                   // 23 Ringtone
      {0x00A7001F, u"WebPage"},                    // 24 WebPage
      {0x008E001F, u"OfficeLocation"},             // 25 OfficeLocation
      {0x0099001F, u"HomeTelephoneNumber"},        // 26 HomeTelephoneNumber
      {0x10D0001F, u"HomeAddress"},                // 27 HomeAddress
      {0x00D1001F, u"HomeAddressStreet"},          // 28 HomeAddressStreet
      {0x00D2001F, u"HomeAddressCity"},            // 29 HomeAddressCity
      {0x00D3001F, u"HomeAddressState"},           // 30 HomeAddressState
      {0x00D4001F, u"HomeAddressPostalCode"},      // 31 HomeAddressPostalCode
      {0x00D5001F, u"HomeAddressCountry"},         // 32 HomeAddressCountry
      {0x101D001F, u"Categories"},                 // 33 Categories
      {0x10E0001F, u"OtherAddress"},               // 34 OtherAddress
      {0x00E1001F, u"OtherAddressStreet"},         // 35 OtherAddressStreet
      {0x00E2001F, u"OtherAddressCity"},           // 36 OtherAddressCity
      {0x00E3001F, u"OtherAddressState"},          // 37 OtherAddressState
      {0x00E4001F, u"OtherAddressPostalCode"},     // 38 OtherAddressPostalCode
      {0x00E5001F, u"OtherAddressCountry"},        // 39 OtherAddressCountry
      {0x009D001F, u"PagerNumber"},                // 40 PagerNumber
      {0x009E001F, u"CarTelephoneNumber"},         // 41 CarTelephoneNumber
      {0x009C001F, u"HomeFaxNumber"},              // 42 HomeFaxNumber
      {0x00A0001F, u"CompanyTelephoneNumber"},     // 43 CompanyTelephoneNumber
      {0x0098001F, u"Business2TelephoneNumber"},   // 44 BusinessTelephoneNumber2
      {0x009A001F, u"Home2TelephoneNumber"},       // 45 HomeTelephoneNumber2
      {0x009F001F, u"RadioTelephoneNumber"},       // 46 RadioTelephoneNumber
      {0x0094001F, u"IM2Address"},                 // 47 IMAddress2
      {0x0095001F, u"IM3Address"},                 // 48 IMAddress3
      {0x0091001F, u"Email2Address"},              // 49 EmailAddress2
      {0x0092001F, u"Email3Address"},              // 50 EmailAddress3
      {0x008F001F, u"AssistantName"},              // 51 AssistantName
      {0x00A1001F, u"AssistantTelephoneNumber"},   // 52 AssistantTelephoneNumber
      {0x008D001F, u"Manager"},                    // 53 Manager
      {0x00AA001F, u"GovernmentId"},               // 54 GovernmentID
      {0x00AB001F, u"AccountName"},                // 55 AccountName
      {0x00A9001F, u"CustomerId"},                 // 56 CustomerID
      {0x00F00040, u"Birthday"},                   // 57 Birthday
      {0x00F10040, u"Anniversary"},                // 58 Anniversary
      {0x00A5001F, u"Spouse"},                     // 59 Spouse
      {0x00A6001F, u"Children"},                   // 60 Children
      {0x0087001F, u"YomiFirstName"},              // 61 YomiFirstName
      {0x0088001F, u"YomiLastName"},               // 62 YomiLastName
      {0x0089001F, u"YomiCompanyName"},            // 63 YomiCompany
      {0x0101001F, u"YomiFileAs"},                 // 64 YomiFileAs
      {0x10A2001F, u"Sms"},                        // 65 SMS
      {0x10A3001F, u"Mms"},                        // 66 MMS
      {0x10A4001F, u"DisplayName"},                // 67 DisplayName
      {0, u"ZeqFavoriteNumber"},                   // 68 DefaultContactMethodID
      {0, u"ZeqFavorite"},                         // 69 ZeqFavorite
  }};
  return table;
}

ContactPropertyID ContactPropertyFromPoomId(pim::CEPROPID poomId) {
  if (poomId == 0) return NumProperties;
  const auto& table = ContactPropertyTable();
  const auto at = std::ranges::find(table, poomId, &ContactPropertyEntry::poomId);
  return static_cast<ContactPropertyID>(at - table.begin());
}

ContactPropertyID ContactPropertyFromName(std::u16string_view name) {
  const auto& table = ContactPropertyTable();
  const auto at = std::ranges::find_if(
      table, [&](const ContactPropertyEntry& e) { return ce::EqualsIgnoringAsciiCase(e.poomName, name); });
  return static_cast<ContactPropertyID>(at - table.begin());
}

bool IsContactMethod(ContactPropertyID id) {
  switch (id) {
    case BusinessTelephoneNumber:
    case MobileTelephoneNumber:
    case HomeTelephoneNumber:
    case PagerNumber:
    case CarTelephoneNumber:
    case CompanyTelephoneNumber:
    case BusinessTelephoneNumber2:
    case HomeTelephoneNumber2:
    case RadioTelephoneNumber:
    case AssistantTelephoneNumber:
    case SMS:
    case EmailAddress1:
    case EmailAddress2:
    case EmailAddress3: return true;
    default: return false;
  }
}

}  // namespace Velora::services::contacts
