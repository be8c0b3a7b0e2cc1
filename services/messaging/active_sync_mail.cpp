/*
 * Reads the registry in two passes to decide whether ActiveSync syncs mail. First, under each
 * engine of the machine, it collects the provider subkeys that match the mail provider and whose
 * Enabled value is non-zero. Then it searches every partner of the current user for a subkey that
 * matches one of those providers and is also enabled. The first such partner ends the search with
 * true.
 */
#include "services/messaging/active_sync_mail.h"

#include <vector>

#include "foundation/io/registry_key.h"

namespace Velora::database {
namespace {

// ActiveSync's mail provider, as a key name under engines and partners.
constexpr char16_t kMailProvider[] = u"{c6d47067-6e92-480e-b0fc-4ba82182fac7}";
constexpr char16_t kEngines[] = u"System\\ActiveSync\\Engines";
constexpr char16_t kPartners[] = u"Software\\Microsoft\\ActiveSync\\Partners";

std::vector<Velora::string> SubKeys(HKEY root, const Velora::string& path) {
  RegistryKey key(root, path);
  std::vector<Velora::string> names;
  // A failed listing drops any names already read, so the callers loop over nothing.
  if (!key.ListSubkeys(names)) names.clear();
  return names;
}

bool Enabled(HKEY root, const Velora::string& path) {
  RegistryKey key(root, path);
  uint32_t enabled = 0;
  // A missing or unreadable value fails ReadDword and counts as disabled, as does a stored 0.
  return key.ReadDword(u"Enabled", enabled) && enabled != 0;
}

Velora::string Under(const Velora::string& parent, const Velora::string& child) {
  Velora::string path = parent;
  path += u"\\";
  path += child;
  return path;
}

// The provider keys, as named under the engines, that an engine enables.
std::vector<Velora::string> EnabledEngineProviders() {
  std::vector<Velora::string> enabled;
  const Velora::string mailProvider(kMailProvider);
  for (const Velora::string& engine : SubKeys(HKEY_LOCAL_MACHINE, kEngines)) {
    // For engine E this is "System\\ActiveSync\\Engines\\E\\Providers".
    const Velora::string providers = Under(Under(kEngines, engine), u"Providers");
    for (const Velora::string& provider : SubKeys(HKEY_LOCAL_MACHINE, providers)) {
      // Names are compared without case. Each engine that enables the provider adds it again, so
      // the list can hold repeats; these change only how often a partner key is compared.
      if (provider.caselessEqual(mailProvider) && Enabled(HKEY_LOCAL_MACHINE, Under(providers, provider))) {
        enabled.push_back(provider);
      }
    }
  }
  return enabled;
}

}  // namespace

bool ActiveSyncSynchronisesMail() {
  const auto providers = EnabledEngineProviders();
  // With no enabled engine provider, the partners are never read.
  if (providers.empty()) return false;
  for (const Velora::string& partner : SubKeys(HKEY_CURRENT_USER, kPartners)) {
    const Velora::string partnerPath = Under(kPartners, partner);
    for (const Velora::string& key : SubKeys(HKEY_CURRENT_USER, partnerPath)) {
      for (const Velora::string& provider : providers) {
        if (key.caselessEqual(provider) && Enabled(HKEY_CURRENT_USER, Under(partnerPath, key))) return true;
      }
    }
  }
  return false;
}

}  // namespace Velora::database
