#include "platform/phone/call_log_faults.h"

#include <array>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"

namespace phone {
namespace {

struct Injection {
  HRESULT hr = S_OK;
  int passing = -1;  // -1: nothing pending
};

// The pending failures; tests and the UI thread may reach them from more
// than one thread.
ce::Mutex g_mutex;
std::array<Injection, static_cast<size_t>(CallLogCall::kCount)> g_injections GUARDED_BY(g_mutex){};

}  // namespace

HRESULT CallLogExchange(CallLogCall call) {
  ce::MutexLock lock(g_mutex);
  Injection& injection = g_injections[static_cast<size_t>(call)];
  if (injection.passing < 0) return S_OK;
  if (injection.passing-- > 0) return S_OK;
  return injection.hr;
}

void InjectCallLogFailure(CallLogCall call, HRESULT hr, int passing) {
  ce::MutexLock lock(g_mutex);
  g_injections[static_cast<size_t>(call)] = {hr, passing};
}

void ClearCallLogFailures() {
  ce::MutexLock lock(g_mutex);
  g_injections = {};
}

}  // namespace phone
