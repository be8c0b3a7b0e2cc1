#include "foundation/url/url_module.h"

#include <stdexcept>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/module.h"

namespace zentrix {
namespace {

// MAX_PATH: the phone's limit for a module name.
constexpr DWORD kModuleNameUnits = 260;

}  // namespace

const URL& LoadModuleUrl(URL& cache, ModuleNameQuery query) {
  cache.EnsureParsed();
  if (cache.GetKind() != URL::kEmpty) return cache;
  char16_t name[kModuleNameUnits] = {};
  if (query(nullptr, name, kModuleNameUnits) == 0) {
    throw std::runtime_error("URL::GetCurrentModuleUrl failed on GetModuleFileName");
  }
  // Parsed here rather than on first use, so that threads sharing the
  // cached value only ever read it.
  cache = URL(Velora::string(name));
  cache.EnsureParsed();
  return cache;
}

const URL& URL::GetCurrentModuleUrl() {
  // The cached URL, filled by the first caller.
  static ce::Mutex mutex;
  static URL cache GUARDED_BY(mutex);
  const ce::MutexLock lock(mutex);
  return LoadModuleUrl(cache, GetModuleFileNameW);
}

}  // namespace zentrix
