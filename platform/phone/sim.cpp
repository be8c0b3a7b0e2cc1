#include "platform/phone/sim.h"

#include <optional>
#include <set>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/registry/registry.h"
#include "platform/ce/text.h"

namespace {

// The open SIM handles and the last one handed out.
ce::Mutex g_mutex;
std::set<HSIM> g_open GUARDED_BY(g_mutex);
uintptr_t g_lastHandle GUARDED_BY(g_mutex) = 0;

// nullopt when the value is absent; E_FAIL in *failure when it is unreadable.
std::optional<DWORD> ReadState(const char16_t* name, HRESULT* failure) {
  DWORD value = 0;
  const HRESULT hr = RegistryGetDWORD(HKEY_LOCAL_MACHINE, kSimStateKey, name, &value);
  if (SUCCEEDED(hr)) return value;
  if (hr != HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) *failure = E_FAIL;
  return std::nullopt;
}

bool IsOpen(HSIM sim) {
  ce::MutexLock lock(g_mutex);
  return g_open.count(sim) == 1;
}

// The failure the next query is to report, counting it down when limited.
HRESULT QueryFailure() {
  HRESULT failure = S_OK;
  const auto error = ReadState(u"QueryError", &failure);
  if (FAILED(failure)) return failure;
  if (!error || !FAILED(static_cast<HRESULT>(*error))) return S_OK;
  const auto remaining = ReadState(u"QueryErrorCount", &failure);
  if (FAILED(failure)) return failure;
  if (remaining) {
    if (*remaining == 0) return S_OK;
    if (FAILED(RegistrySetDWORD(HKEY_LOCAL_MACHINE, kSimStateKey, u"QueryErrorCount", *remaining - 1))) {
      return E_FAIL;
    }
  }
  return static_cast<HRESULT>(*error);
}

}  // namespace

HRESULT SimInitialize(DWORD, SIMCALLBACK, DWORD, HSIM* sim) {
  if (sim == nullptr) return E_POINTER;
  HRESULT failure = S_OK;
  const auto error = ReadState(u"InitializeError", &failure);
  if (FAILED(failure)) return failure;
  if (error && FAILED(static_cast<HRESULT>(*error))) return static_cast<HRESULT>(*error);
  ce::MutexLock lock(g_mutex);
  // Handles are never handed out twice, so a closed one stays refused.
  *sim = reinterpret_cast<HSIM>(++g_lastHandle);
  g_open.insert(*sim);
  return S_OK;
}

HRESULT SimGetPhoneLockedState(HSIM sim, DWORD* lockedState) {
  if (!IsOpen(sim)) return E_INVALIDARG;
  if (lockedState == nullptr) return E_POINTER;
  if (const HRESULT failure = QueryFailure(); FAILED(failure)) return failure;
  HRESULT failure = S_OK;
  const auto state = ReadState(u"LockedState", &failure);
  if (FAILED(failure)) return failure;
  *lockedState = state.value_or(SIM_LOCKEDSTATE_READY);
  return S_OK;
}

HRESULT SimDeinitialize(HSIM sim) {
  ce::MutexLock lock(g_mutex);
  return g_open.erase(sim) == 1 ? S_OK : E_INVALIDARG;
}

namespace ce {

std::string SimSubscriberIdentity() {
  char16_t identity[128] = {};
  if (FAILED(RegistryGetString(HKEY_LOCAL_MACHINE, kSimStateKey, u"Identity", identity, 128))) return {};
  return Utf16ToUtf8(identity);
}

}  // namespace ce
