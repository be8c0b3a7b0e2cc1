// The contact properties the service reads and writes, numbered as scripts
// and the property table know them; NumProperties means none. A fixed
// underlying type, since scripts hand over any number.
#pragma once

// Every id in order, as X(name, number): the enumeration below and the
// script constants "ContactPropertyID_" + name are made from this one list.
#define VELORA_CONTACT_PROPERTY_IDS(X) \
  X(ID, 0)                             \
  X(Title, 1)                          \
  X(FirstName, 2)                      \
  X(MiddleName, 3)                     \
  X(LastName, 4)                       \
  X(NickName, 5)                       \
  X(Suffix, 6)                         \
  X(Picture, 7)                        \
  X(CompanyName, 8)                    \
  X(Department, 9)                     \
  X(JobTitle, 10)                      \
  X(FileAs, 11)                        \
  X(BusinessTelephoneNumber, 12)       \
  X(BusinessFaxNumber, 13)             \
  X(BusinessAddress, 14)               \
  X(BusinessAddressStreet, 15)         \
  X(BusinessAddressCity, 16)           \
  X(BusinessAddressState, 17)          \
  X(BusinessAddressPostalCode, 18)     \
  X(BusinessAddressCountry, 19)        \
  X(IMAddress1, 20)                    \
  X(EmailAddress1, 21)                 \
  X(MobileTelephoneNumber, 22)         \
  X(Ringtone, 23)                      \
  X(WebPage, 24)                       \
  X(OfficeLocation, 25)                \
  X(HomeTelephoneNumber, 26)           \
  X(HomeAddress, 27)                   \
  X(HomeAddressStreet, 28)             \
  X(HomeAddressCity, 29)               \
  X(HomeAddressState, 30)              \
  X(HomeAddressPostalCode, 31)         \
  X(HomeAddressCountry, 32)            \
  X(Categories, 33)                    \
  X(OtherAddress, 34)                  \
  X(OtherAddressStreet, 35)            \
  X(OtherAddressCity, 36)              \
  X(OtherAddressState, 37)             \
  X(OtherAddressPostalCode, 38)        \
  X(OtherAddressCountry, 39)           \
  X(PagerNumber, 40)                   \
  X(CarTelephoneNumber, 41)            \
  X(HomeFaxNumber, 42)                 \
  X(CompanyTelephoneNumber, 43)        \
  X(BusinessTelephoneNumber2, 44)      \
  X(HomeTelephoneNumber2, 45)          \
  X(RadioTelephoneNumber, 46)          \
  X(IMAddress2, 47)                    \
  X(IMAddress3, 48)                    \
  X(EmailAddress2, 49)                 \
  X(EmailAddress3, 50)                 \
  X(AssistantName, 51)                 \
  X(AssistantTelephoneNumber, 52)      \
  X(Manager, 53)                       \
  X(GovernmentID, 54)                  \
  X(AccountName, 55)                   \
  X(CustomerID, 56)                    \
  X(Birthday, 57)                      \
  X(Anniversary, 58)                   \
  X(Spouse, 59)                        \
  X(Children, 60)                      \
  X(YomiFirstName, 61)                 \
  X(YomiLastName, 62)                  \
  X(YomiCompany, 63)                   \
  X(YomiFileAs, 64)                    \
  X(SMS, 65)                           \
  X(MMS, 66)                           \
  X(DisplayName, 67)                   \
  X(DefaultContactMethodID, 68)        \
  X(ZeqFavorite, 69)                   \
  X(NumProperties, 70)

namespace Velora::services::contacts {

// Turns each X(name, number) entry into an enumerator with that explicit value and a trailing
// comma, so the list expands into the enumerator list. It is undefined right after use so the name
// does not reach code that includes this header.
#define VELORA_CONTACT_PROPERTY_ENUMERATOR(name, number) name = number,
// The underlying type is int, so any int a script hands over can be held as a ContactPropertyID,
// even one outside the listed values. The ids run from 0 to 69 with no gaps, and the property
// table is indexed by them: entries 0..67 take the phone's property names in order, and 68 and 69
// take the program's two named properties. NumProperties, 70, comes after the last real id and
// also serves as a property's default id. Changing a number changes both what a script's constant
// means and which table entry it reaches, so new ids go just before NumProperties.
enum ContactPropertyID : int { VELORA_CONTACT_PROPERTY_IDS(VELORA_CONTACT_PROPERTY_ENUMERATOR) };
#undef VELORA_CONTACT_PROPERTY_ENUMERATOR

}  // namespace Velora::services::contacts
