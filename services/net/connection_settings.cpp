#include "services/net/connection_settings.h"

#include "platform/ce/registry/registry.h"
#include "services/common/store/persistant_storage_provider.h"

namespace Velora::Services {
namespace {

constexpr char16_t kSettingsKey[] = u"Software\\Zeq\\Velora";

}  // namespace

std::optional<uint32_t> ReadOverrideFlags() {
  DWORD flags = 0;
  if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, kSettingsKey, u"HTTP.OverrideFlags", &flags))) return std::nullopt;
  return flags;
}

uint32_t ReadIgnoreProxy() {
  DWORD ignore = 0;
  if (FAILED(RegistryGetDWORD(HKEY_CURRENT_USER, kSettingsKey, u"HTTP.IgnoreProxy", &ignore))) return 0;
  return ignore;
}

void WriteIgnoreProxy(bool ignore) {
  RegistrySetDWORD(HKEY_CURRENT_USER, kSettingsKey, u"HTTP.IgnoreProxy", ignore ? 1 : 0);
}

bool ReadAllowLocalHostProxy() {
  // A provider of its own: this runs on connect workers, and the
  // application's store is the UI thread's.
  PersistantStorageProvider permanent;
  return permanent.GetIntValue(u"AllowLocalHostProxy") == 1;
}

}  // namespace Velora::Services
