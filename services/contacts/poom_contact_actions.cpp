// What a contact can be asked to do: call, mail or text it through one of
// its contact methods, open the phone's card or editor for it, delete it.
#include "foundation/io/registry_key.h"
#include "platform/ce/errors.h"
#include "platform/mapi/compose.h"
#include "platform/phone/make_call.h"
#include "services/contacts/contact_property_table.h"
#include "services/contacts/poom_contact.h"

namespace Velora::services::contacts {
namespace {

// What the field after the record's size holds when a contact is texted.
constexpr DWORD kComposeTextMessage = 2;

// The user's setting that hides the caller's number: "*31#" before the
// number when it is set.
bool SendCallerId() {
  RegistryKey key(HKEY_CURRENT_USER, u"ControlPanel\\Phone");
  uint32_t value = 0;
  return key.ReadDword(u"SendCallID", value) && value != 0;
}

}  // namespace

bool PoomContact::ConnectVia(ContactPropertyID method) {
  if (method == DefaultContactMethodID) method = GetDefaultContactMethodID();
  if (method < 0 || method >= NumProperties) return false;
  ContactProperty property(method);
  GetProperty(&property);
  if (!property.IsString()) return false;
  const Velora::string value = property.GetString();
  if (IsPhoneNumber(method)) {
    const zentrix::optional<Velora::string> name = GetDisplayName();
    const Velora::string number = SendCallerId() ? Velora::string(u"*31#") + value : value;
    PHONEMAKECALLINFO call{};
    call.cbSize = kPhoneMakeCallInfoSize;
    call.dwFlags = PMCF_DEFAULT;
    call.pszDestAddress = number.c_str();
    call.pszCalledParty = name.set ? name.value.c_str() : nullptr;
    PhoneMakeCall(&call);
    return true;
  }
  if (!IsMessageAddress(method)) return false;
  const zentrix::optional<Velora::string> fileAs = GetFileAs();
  Velora::string recipient = value;
  if (fileAs.set) recipient.format(u"\"%ls\" <%ls>", fileAs.value.c_str(), value.c_str());
  // Only the recipient is filled in; a text message names the composer's
  // account "SMS" and carries 2 in the field after the size.
  MAILCOMPOSEMESSAGEINFO compose{};
  compose.cbSize = kMailComposeMessageInfoSize;
  if (method == SMS) {
    compose.dwCompose = kComposeTextMessage;
    compose.pszAccount = u"SMS";
  }
  compose.pszTo = recipient.c_str();
  MailComposeMessage(&compose);
  return true;
}

void PoomContact::ShowDetails() {
  if (m_ItemRef) m_ItemRef->Display(nullptr);
}

void PoomContact::EditDetails() {
  if (m_ItemRef) m_ItemRef->Edit(nullptr);
}

HRESULT PoomContact::Delete() {
  if (!m_ItemRef) return E_INVALIDARG;
  const HRESULT hr = m_ItemRef->Delete();
  Detach();
  return hr;
}

}  // namespace Velora::services::contacts
