#include "platform/ce/system_metrics.h"

#include <cstdint>

#include "platform/ce/registry/registry.h"

namespace {

constexpr int kDefaultIconSide = 32;

int IconSide(const char16_t* valueName) {
  DWORD side = 0;
  if (FAILED(RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSystemMetricsKey, valueName, &side)) || side == 0 ||
      side > INT32_MAX) {
    return kDefaultIconSide;
  }
  return static_cast<int>(side);
}

}  // namespace

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXICON: return IconSide(u"IconWidth");
    case SM_CYICON: return IconSide(u"IconHeight");
    default: return 0;
  }
}
