/*
 * Decides from the registry whether some sync partnership synchronises e-mail. The two desktop
 * partner keys P1 and P2 are checked first through the data source they name; after that, each
 * subkey under Partners whose Name is "Microsoft Exchange" is checked the same way.
 */
#include "application/shell_service/exchange_mail_sync.h"

#include <vector>

#include "foundation/io/registry_key.h"

namespace Velora::Services {
namespace {

constexpr char16_t kPartners[] = u"Software\\Microsoft\\ActiveSync\\Partners";

// The e-mail synchronisation of the partnership is switched on.
bool MailSyncEnabled(const Velora::string& partner) {
  Velora::string path;
  // The partner's subkey with this fixed identifier holds an Enabled value; only the value 1
  // counts, and a value that cannot be read counts as off.
  path.format(u"%s\\%s\\{C6D47067-6E92-480E-B0FC-4BA82182FAC7}", kPartners, partner.c_str());
  RegistryKey key(HKEY_CURRENT_USER, path);
  uint32_t enabled = 0;
  return key.ReadDword(u"Enabled", enabled) && enabled == 1;
}

// The desktop partnerships name their data source by identifier.
bool DesktopPartnerSyncsMail(const char16_t* partnerKey) {
  RegistryKey key(HKEY_LOCAL_MACHINE, partnerKey);
  if (!key.Open(0)) return false;
  Velora::string source;
  key.ReadString(u"DataSourceID", source);
  return MailSyncEnabled(source);
}

}  // namespace

bool IsExchangeMailSyncEnabled() {
  const bool desktop = DesktopPartnerSyncsMail(u"Software\\Microsoft\\Windows CE Services\\Partners\\P1") ||
                       DesktopPartnerSyncsMail(u"Software\\Microsoft\\Windows CE Services\\Partners\\P2");
  RegistryKey partners(HKEY_CURRENT_USER, kPartners);
  // The Partners key must open even when a desktop partner already syncs mail, so with no Partners
  // key the answer is false.
  if (!partners.Open(0)) return false;
  if (desktop) return true;
  std::vector<Velora::string> names;
  partners.ListSubkeys(names);
  for (const Velora::string& name : names) {
    RegistryKey partner(HKEY_CURRENT_USER, Velora::string(kPartners) + u"\\" + name);
    Velora::string server;
    if (partner.ReadString(u"Name", server) && server.caselessEqual(Velora::string(u"Microsoft Exchange")) &&
        MailSyncEnabled(name)) {
      return true;
    }
  }
  return false;
}

}  // namespace Velora::Services
