/*
 * Builds the icon thread's settings from their defaults, then overwrites each wait whose DWORD can
 * be read from the launcher key under HKLM.
 */
#include "services/launcher/icon_loader_settings.h"

#include "platform/ce/registry/registry.h"

namespace Zeq::Services::Launcher {
namespace {

void ReadWait(const char16_t* name, std::chrono::milliseconds& wait) {
  DWORD value = 0;
  // A failed read leaves the wait untouched; a stored 0 gives a zero wait.
  if (SUCCEEDED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kLauncherSettingsKey, name, &value))) {
    wait = std::chrono::milliseconds(value);
  }
}

}  // namespace

IconLoaderSettings ReadIconLoaderSettings() {
  IconLoaderSettings settings;
  ReadWait(u"IconFirstWaitMs", settings.firstWait);
  ReadWait(u"IconPauseMs", settings.pause);
  ReadWait(u"IconIdleStopMs", settings.idleStop);
  return settings;
}

}  // namespace Zeq::Services::Launcher
