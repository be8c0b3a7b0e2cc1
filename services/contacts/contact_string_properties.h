// The string properties with a getter and a setter on a contact, as
// X(accessor name, ContactPropertyID); the computed ones (SMS, MMS,
// DisplayName) are read-only and not here.
#pragma once

// An X-macro list of the contact's string properties with a getter and a setter: each entry pairs
// the accessor's name with its ContactPropertyID. Passing a macro as X expands it once per entry:
// the contact's header declares Get##Name and Set##Name from it, and the accessors file defines
// them through ReadString and WriteOne. The two names can differ, as in IM1Address over IMAddress1
// or RingTone over Ringtone. Only the first becomes part of the method names, so scripts see
// GetIM1Address. Adding an entry adds both methods. Every line but the last must end in a
// backslash.
#define VELORA_CONTACT_STRING_PROPERTIES(X)               \
  X(Title, Title)                                         \
  X(FirstName, FirstName)                                 \
  X(MiddleName, MiddleName)                               \
  X(LastName, LastName)                                   \
  X(NickName, NickName)                                   \
  X(Suffix, Suffix)                                       \
  X(CompanyName, CompanyName)                             \
  X(Department, Department)                               \
  X(JobTitle, JobTitle)                                   \
  X(FileAs, FileAs)                                       \
  X(BusinessTelephoneNumber, BusinessTelephoneNumber)     \
  X(BusinessFaxNumber, BusinessFaxNumber)                 \
  X(BusinessAddress, BusinessAddress)                     \
  X(BusinessAddressStreet, BusinessAddressStreet)         \
  X(BusinessAddressCity, BusinessAddressCity)             \
  X(BusinessAddressState, BusinessAddressState)           \
  X(BusinessAddressPostalCode, BusinessAddressPostalCode) \
  X(BusinessAddressCountry, BusinessAddressCountry)       \
  X(IM1Address, IMAddress1)                               \
  X(Email1Address, EmailAddress1)                         \
  X(MobileTelephoneNumber, MobileTelephoneNumber)         \
  X(RingTone, Ringtone)                                   \
  X(WebPage, WebPage)                                     \
  X(OfficeLocation, OfficeLocation)                       \
  X(HomeTelephoneNumber, HomeTelephoneNumber)             \
  X(HomeAddress, HomeAddress)                             \
  X(HomeAddressStreet, HomeAddressStreet)                 \
  X(HomeAddressCity, HomeAddressCity)                     \
  X(HomeAddressState, HomeAddressState)                   \
  X(HomeAddressPostalCode, HomeAddressPostalCode)         \
  X(HomeAddressCountry, HomeAddressCountry)               \
  X(Categories, Categories)                               \
  X(OtherAddress, OtherAddress)                           \
  X(OtherAddressStreet, OtherAddressStreet)               \
  X(OtherAddressCity, OtherAddressCity)                   \
  X(OtherAddressState, OtherAddressState)                 \
  X(OtherAddressPostalCode, OtherAddressPostalCode)       \
  X(OtherAddressCountry, OtherAddressCountry)             \
  X(PagerNumber, PagerNumber)                             \
  X(CarTelephoneNumber, CarTelephoneNumber)               \
  X(HomeFaxNumber, HomeFaxNumber)                         \
  X(CompanyTelephoneNumber, CompanyTelephoneNumber)       \
  X(Business2TelephoneNumber, BusinessTelephoneNumber2)   \
  X(Home2TelephoneNumber, HomeTelephoneNumber2)           \
  X(RadioTelephoneNumber, RadioTelephoneNumber)           \
  X(IM2Address, IMAddress2)                               \
  X(IM3Address, IMAddress3)                               \
  X(Email2Address, EmailAddress2)                         \
  X(Email3Address, EmailAddress3)                         \
  X(AssistantName, AssistantName)                         \
  X(AssistantTelephoneNumber, AssistantTelephoneNumber)   \
  X(Manager, Manager)                                     \
  X(GovernmentID, GovernmentID)                           \
  X(AccountName, AccountName)                             \
  X(CustomerID, CustomerID)                               \
  X(Spouse, Spouse)                                       \
  X(Children, Children)                                   \
  X(YomiFirstName, YomiFirstName)                         \
  X(YomiLastName, YomiLastName)                           \
  X(YomiCompany, YomiCompany)                             \
  X(YomiFileAs, YomiFileAs)
