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

constexpr size_t kCalls = static_cast<size_t>(CallLogCall::kCount);

// The counts and pending failures; tests and the UI thread may reach them
// from more than one thread.
ce::Mutex g_mutex;
std::array<int, kCalls> g_counts GUARDED_BY(g_mutex){};
std::array<Injection, kCalls> g_injections GUARDED_BY(g_mutex){};

}  // namespace

HRESULT CallLogExchange(CallLogCall call) {
  ce::MutexLock lock(g_mutex);
  ++g_counts[static_cast<size_t>(call)];
  Injection& injection = g_injections[static_cast<size_t>(call)];
  if (injection.passing < 0) return S_OK;
  if (injection.passing-- > 0) return S_OK;
  return injection.hr;
}

void InjectCallLogFailure(CallLogCall call, HRESULT hr, int passing) {
  ce::MutexLock lock(g_mutex);
  g_injections[static_cast<size_t>(call)] = {hr, passing};
}

int CallLogCallCount(CallLogCall call) {
  ce::MutexLock lock(g_mutex);
  return g_counts[static_cast<size_t>(call)];
}

void ClearCallLogFailures() {
  ce::MutexLock lock(g_mutex);
  g_counts = {};
  g_injections = {};
}

}  // namespace phone
