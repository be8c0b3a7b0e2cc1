/*
 * Names the store's own properties for restrictions and sorts. PhonePropertyNames hands out one
 * compile-time table pairing each identifier with its name. PhonePropertyByName searches that same
 * table for a name, so both read one set of data and need no set-up or order of calls.
 */
#include "platform/pim/property_names.h"

#include <algorithm>

#include "platform/ce/text.h"

namespace pim {

const PropertyNames& PhonePropertyNames() {
  // This is a function-local static constexpr, built at compile time as one instance, so the
  // returned reference stays valid for the whole program. The low 16 bits of each identifier give
  // its value type: 0x0082001F FirstName is text (0x1F), 0x00F00040 Birthday is a FILETIME (0x40)
  // and 0x00FF0064 Picture is a stream (0x64).
  static constexpr PropertyNames kNames = {{
      {0x10000066, u"OID"},
      {0x0081001F, u"Prefix"},
      {0x0082001F, u"FirstName"},
      {0x0083001F, u"MiddleName"},
      {0x0084001F, u"LastName"},
      {0x0086001F, u"Nickname"},
      {0x0085001F, u"Suffix"},
      {0x00FF0064, u"Picture"},
      {0x008A001F, u"CompanyName"},
      {0x008B001F, u"Department"},
      {0x008C001F, u"JobTitle"},
      {0x0080001F, u"FileAs"},
      {0x0097001F, u"BusinessTelephoneNumber"},
      {0x009B001F, u"BusinessFaxNumber"},
      {0x10C0001F, u"BusinessAddress"},
      {0x00C1001F, u"BusinessAddressStreet"},
      {0x00C2001F, u"BusinessAddressCity"},
      {0x00C3001F, u"BusinessAddressState"},
      {0x00C4001F, u"BusinessAddressPostalCode"},
      {0x00C5001F, u"BusinessAddressCountry"},
      {0x0093001F, u"IM1Address"},
      {0x0090001F, u"Email1Address"},
      {0x0096001F, u"MobileTelephoneNumber"},
      {0x00A8001F, u"RingTone"},
      {0x00A7001F, u"WebPage"},
      {0x008E001F, u"OfficeLocation"},
      {0x0099001F, u"HomeTelephoneNumber"},
      {0x10D0001F, u"HomeAddress"},
      {0x00D1001F, u"HomeAddressStreet"},
      {0x00D2001F, u"HomeAddressCity"},
      {0x00D3001F, u"HomeAddressState"},
      {0x00D4001F, u"HomeAddressPostalCode"},
      {0x00D5001F, u"HomeAddressCountry"},
      {0x101D001F, u"Categories"},
      {0x10E0001F, u"OtherAddress"},
      {0x00E1001F, u"OtherAddressStreet"},
      {0x00E2001F, u"OtherAddressCity"},
      {0x00E3001F, u"OtherAddressState"},
      {0x00E4001F, u"OtherAddressPostalCode"},
      {0x00E5001F, u"OtherAddressCountry"},
      {0x009D001F, u"PagerNumber"},
      {0x009E001F, u"CarTelephoneNumber"},
      {0x009C001F, u"HomeFaxNumber"},
      {0x00A0001F, u"CompanyTelephoneNumber"},
      {0x0098001F, u"Business2TelephoneNumber"},
      {0x009A001F, u"Home2TelephoneNumber"},
      {0x009F001F, u"RadioTelephoneNumber"},
      {0x0094001F, u"IM2Address"},
      {0x0095001F, u"IM3Address"},
      {0x0091001F, u"Email2Address"},
      {0x0092001F, u"Email3Address"},
      {0x008F001F, u"AssistantName"},
      {0x00A1001F, u"AssistantTelephoneNumber"},
      {0x008D001F, u"Manager"},
      {0x00AA001F, u"GovernmentId"},
      {0x00AB001F, u"AccountName"},
      {0x00A9001F, u"CustomerId"},
      {0x00F00040, u"Birthday"},
      {0x00F10040, u"Anniversary"},
      {0x00A5001F, u"Spouse"},
      {0x00A6001F, u"Children"},
      {0x0087001F, u"YomiFirstName"},
      {0x0088001F, u"YomiLastName"},
      {0x0089001F, u"YomiCompanyName"},
      {0x0101001F, u"YomiFileAs"},
      {0x10A2001F, u"Sms"},
      {0x10A3001F, u"Mms"},
      {0x10A4001F, u"DisplayName"},
  }};
  return kNames;
}

std::optional<CEPROPID> PhonePropertyByName(std::u16string_view name) {
  const auto& names = PhonePropertyNames();
  // A linear scan returns the first entry whose name equals the input with only ASCII letters
  // folded, so "firstname" and "FIRSTNAME" both give 0x0082001F.
  const auto at = std::ranges::find_if(
      names, [&](const PropertyName& entry) { return ce::EqualsIgnoringAsciiCase(entry.name, name); });
  // A name absent from the table gives nullopt rather than an identifier, which leaves rejecting
  // it to the caller.
  if (at == names.end()) return std::nullopt;
  return at->id;
}

}  // namespace pim
