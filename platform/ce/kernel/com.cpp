#include "platform/ce/kernel/com.h"

namespace {

// Per thread, as the platform keeps it: each thread initialises its own.
thread_local unsigned t_initialisations = 0;

}  // namespace

HRESULT CoInitializeEx(void* reserved, DWORD /*coInit*/) {
  if (reserved != nullptr) return E_INVALIDARG;
  return t_initialisations++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  if (t_initialisations > 0) --t_initialisations;
}
