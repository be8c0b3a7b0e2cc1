// The reading of an e-mail configuration document: a WAP provisioning
// document whose only characteristic is "EMAIL2", holding one characteristic
// per account to make or replace (named by the account's identifier, a
// GUID in braces) and one nocharacteristic per account to remove. Nothing
// is applied here; a document is taken whole or refused with a result code.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ce/config_xml_codes.h"

namespace mapi {

struct EmailAccountParm {
  std::u16string name;  // a TAGPROPS parm is named "TAGPROPS/" and its tag
  std::u16string value;
  bool operator==(const EmailAccountParm&) const = default;
};

struct EmailAccountChange {
  bool remove = false;
  std::u16string identifier;
  // Every parm but the secret, in document order; the secret apart, so that
  // nothing that lists settings can carry it by mistake.
  std::vector<EmailAccountParm> parms;
  std::optional<std::u16string> secret;

  // The parm's value; empty when the document has none.
  std::u16string Parm(std::u16string_view name) const;
};

// S_OK and the changes in document order, or: CONFIG_E_BAD_XML for a
// document that is not well-formed, has a document type, or is not a
// provisioning document; CONFIG_E_UNKNOWN_CHARACTERISTIC for any other
// characteristic; CONFIG_E_UNKNOWN_PARM for a parm an account does not
// have; CONFIG_E_BAD_PARM_VALUE for a parm given twice, one without a
// value, or an account without a display name or with a service type other
// than IMAP4 and POP3; E_FAIL while libxml2 cannot be loaded (its debug line
// says why).
HRESULT ReadEmailConfigDocument(std::u16string_view document, std::vector<EmailAccountChange>& changes);

}  // namespace mapi
