#include "foundation/url/url_module.h"

#include <stdexcept>

#include "platform/ce/annotated_mutex.h"
#include "platform/ce/module.h"

namespace zentrix {
namespace {

// MAX_PATH: the phone's limit for a module name.
constexpr DWORD kModuleNameUnits = 260;

// The cached URL, filled by the first caller and emptied at exit.
constinit ce::Mutex g_moduleUrlMutex;
URL& ModuleUrlCache() REQUIRES(g_moduleUrlMutex) {
  static URL cache;
  return cache;
}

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
  const ce::MutexLock lock(g_moduleUrlMutex);
  return LoadModuleUrl(ModuleUrlCache(), GetModuleFileNameW);
}

void URL::ReleaseCurrentModuleUrl() {
  const ce::MutexLock lock(g_moduleUrlMutex);
  ModuleUrlCache() = URL();
}

}  // namespace zentrix
