#include "platform/pim/pim_faults.h"

#include <array>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/errors.h"

namespace pim {
namespace {

struct Injection {
  HRESULT hr = S_OK;
  int times = 0;
};

constexpr size_t kOperations = static_cast<size_t>(Operation::kCount);

// The counts and pending failures, which the follower thread never touches
// but tests and the UI thread may reach from more than one thread.
ce::Mutex g_mutex;
std::array<uint32_t, kOperations> g_counts GUARDED_BY(g_mutex){};
std::array<Injection, kOperations> g_injections GUARDED_BY(g_mutex){};

}  // namespace

HRESULT Exchange(Operation operation) {
  const size_t at = static_cast<size_t>(operation);
  ce::MutexLock lock(g_mutex);
  ++g_counts[at];
  Injection& injection = g_injections[at];
  if (injection.times == 0) return S_OK;
  --injection.times;
  return injection.hr;
}

void InjectFailure(Operation operation, HRESULT hr, int times) {
  ce::MutexLock lock(g_mutex);
  g_injections[static_cast<size_t>(operation)] = {hr, times};
}

uint32_t ExchangeCount(Operation operation) {
  ce::MutexLock lock(g_mutex);
  return g_counts[static_cast<size_t>(operation)];
}

void ResetExchanges() {
  ce::MutexLock lock(g_mutex);
  g_counts = {};
  g_injections = {};
}

}  // namespace pim
