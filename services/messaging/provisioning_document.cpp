/*
 * Builds both provisioning documents by string concatenation. Parm wraps each name and its escaped
 * value as one parm element in single quotes.
 */
#include "services/messaging/provisioning_document.h"

namespace Velora::database {
namespace {

// For a value between single quotes. Tab, line feed and carriage return go
// as character references too: a parser turns them into spaces otherwise.
std::u16string Escaped(std::u16string_view text) {
  std::u16string escaped;
  // The input length is only a lower bound; each escaped character grows the result further, e.g.
  // "a&b" becomes "a&amp;b", seven units.
  escaped.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      case u'\'': escaped += u"&apos;"; break;
      case u'"': escaped += u"&quot;"; break;
      case u'\t': escaped += u"&#9;"; break;
      case u'\n': escaped += u"&#10;"; break;
      case u'\r': escaped += u"&#13;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The name goes in unescaped; only the fixed parm names of this file are passed in.
std::u16string Parm(std::u16string_view name, std::u16string_view value) {
  return u"<parm name='" + std::u16string(name) + u"' value='" + Escaped(value) + u"'/>";
}

}  // namespace

std::u16string CreationDocument(const MailProviderSettings& provider, std::u16string_view displayName,
                                std::u16string_view user, std::u16string_view password) {
  // The sign-in name and reply address are user, "@" and the provider's domain, joined before
  // escaping so that Parm escapes the whole address.
  const std::u16string address = std::u16string(user) + u"@" + provider.domain;
  return u"<wap-provisioningdoc><characteristic type='EMAIL2'><characteristic type='" + Escaped(provider.identifier) +
         u"'>" + Parm(u"SERVICENAME", displayName) + Parm(u"SERVICETYPE", provider.serviceType) +
         Parm(u"INSERVER", provider.inServer) + Parm(u"OUTSERVER", provider.outServer) + Parm(u"AUTHREQUIRED", u"1") +
         Parm(u"LINGER", u"30") + Parm(u"DWNDAY", u"30") + u"<characteristic type='TAGPROPS'>\t" +
         Parm(u"8128000B", provider.tagProps) + u"\t" + Parm(u"812C000B", provider.tagProps) + u"</characteristic>" +
         Parm(u"AUTHNAME", address) + Parm(u"AUTHSECRET", password) + Parm(u"REPLYADDR", address) +
         u"</characteristic></characteristic></wap-provisioningdoc>";
}

// Uses double-quoted attributes; Escaped covers both quote kinds, so the identifier fits either.
std::u16string DeletionDocument(const MailProviderSettings& provider) {
  return u"<wap-provisioningdoc><characteristic type=\"EMAIL2\"><nocharacteristic type=\"" +
         Escaped(provider.identifier) + u"\"></nocharacteristic></characteristic></wap-provisioningdoc>";
}

}  // namespace Velora::database
