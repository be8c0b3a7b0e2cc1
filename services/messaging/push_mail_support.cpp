/*
 * Reads the machine flag first and answers true for any nonzero value. Otherwise a locale whose
 * ASCII-folded form is "de-de", such as "DE-de", answers true. Any failed read counts as no.
 */
#include "services/messaging/push_mail_support.h"

#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"

namespace Velora::database {
namespace {

constexpr char16_t kSettingsKey[] = u"Software\\Zeq\\Velora";

}  // namespace

bool TSpecialMsgClient::IsVistoSupport() {
  DWORD supported = 0;
  if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSettingsKey, u"VistoSupported", &supported)) && supported != 0) {
    return true;
  }
  std::u16string locale;
  return SUCCEEDED(ce::RegistryReadString(HKEY_CURRENT_USER, kSettingsKey, u"Locale", &locale)) &&
         ce::FoldAscii(locale) == u"de-de";
}

}  // namespace Velora::database
