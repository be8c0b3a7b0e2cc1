/*
 * Both calls set "Synchronizing" to 1 or 0 before journalling. A failed registry write returns its
 * HRESULT with no journal line, and a failed journal gives E_FAIL with the value already changed.
 */
#include "platform/shell/sync.h"

#include "platform/ce/files/journal.h"
#include "platform/ce/registry/registry.h"

namespace {

HRESULT Publish(bool running, const char16_t* line) {
  const HRESULT hr = RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\ActiveSync", u"Synchronizing", running);
  if (FAILED(hr)) return hr;
  return ce::AppendJournalLine(line) ? S_OK : E_FAIL;
}

}  // namespace

HRESULT SHStartSync() { return Publish(true, u"sync start"); }

HRESULT SHStopSync() { return Publish(false, u"sync stop"); }
