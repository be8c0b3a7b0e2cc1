/*
 * Builds one provider's account settings by joining its entry in the fixed table with the host
 * names and domain the device keeps in the registry. Each provider's number indexes both the table
 * and its registry key.
 */
#include "services/messaging/mail_provider_settings.h"

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"

namespace Velora::database {
namespace {

struct FixedData {
  const char16_t* identifier;
  const char16_t* baseName;
  const char16_t* recordName;
  const char16_t* serviceType;
  const char16_t* inPort;
  const char16_t* outPort;
  const char16_t* tagProps;
};

// The outside provider's two names share its IMAP and SMTP ports; the
// operator's servers take none.
constexpr FixedData kProviders[] = {
    {u"{F33D9459-9DF6-4102-901C-E4892686CF45}", u"Gmail", u"Gmail", u"IMAP4", u":993", u":465", u"1"},
    {u"{D354D341-87D9-48d3-A0D6-D86A7B210A75}", u"Google Mail", u"GoogleMail", u"IMAP4", u":993", u":465", u"1"},
    {u"{10BB00C5-EE84-45c0-A37C-5B63E19CE254}", u"Correo Pellam", u"Pellam", u"POP3", u"", u"", u"0"},
    {u"{B4AAA5C5-2E36-458d-9CCC-17233BE1744B}", u"Correo Pellam", u"Pellam_es", u"POP3", u"", u"", u"0"},
};

std::u16string DeviceSetting(const std::u16string& key, const char16_t* name) {
  std::u16string value;
  if (FAILED(ce::RegistryReadString(HKEY_LOCAL_MACHINE, key.c_str(), name, &value))) value.clear();
  return value;
}

}  // namespace

std::optional<MailProviderSettings> ProviderSettings(MailProvider provider) {
  const auto number = static_cast<int32_t>(provider);
  // The enum's value is the table index, so any number outside 0 to 3 that a script passes is
  // refused here.
  if (number < 0 || number >= static_cast<int32_t>(std::size(kProviders))) return std::nullopt;
  const FixedData& fixed = kProviders[number];
  // The key's last part is a single digit built from the number, which the bounds check above
  // keeps at 0 to 3; provider 1 reads "...\MailProviders\1".
  const std::u16string key = u"Software\\Velora\\Device\\MailProviders\\" + std::u16string(1, u'0' + number);
  // A missing host leaves only the port, so an IMAP provider with no InServer setting gets ":993",
  // and a POP3 provider with no setting gets an empty string.
  return MailProviderSettings{fixed.identifier,
                              fixed.baseName,
                              fixed.recordName,
                              fixed.serviceType,
                              DeviceSetting(key, u"InServer") + fixed.inPort,
                              DeviceSetting(key, u"OutServer") + fixed.outPort,
                              DeviceSetting(key, u"Domain"),
                              fixed.tagProps};
}

}  // namespace Velora::database
