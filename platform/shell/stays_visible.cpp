#include "platform/shell/stays_visible.h"

#include "platform/ce/registry/registry.h"

namespace shell {

// Reads StaysVisible from HKEY_LOCAL_MACHINE into the flag. A missing value counts as 0, and any
// other failure leaves the flag untouched.
bool QueryStaysVisible(uint32_t* flag) {
  if (flag == nullptr) return false;
  DWORD value = 0;
  const HRESULT rc = RegistryGetDWORD(HKEY_LOCAL_MACHINE, kShellStateKey, kStaysVisibleValue, &value);
  if (rc == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    *flag = 0;
    return true;
  }
  if (FAILED(rc)) return false;
  *flag = value;
  return true;
}

}  // namespace shell
