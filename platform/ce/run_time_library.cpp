#include "platform/ce/run_time_library.h"

#include <dlfcn.h>

#include "platform/ce/debug_output.h"

namespace ce {

RunTimeLibrary::RunTimeLibrary(const char16_t* who, std::string library) : who_(who), library_(std::move(library)) {
  handle_ = dlopen(library_.c_str(), RTLD_NOW | RTLD_LOCAL);
  usable_ = handle_ != nullptr;
  if (!usable_) Refuse();
}

RunTimeLibrary::~RunTimeLibrary() {
  if (handle_ != nullptr && !kept_) dlclose(handle_);
}

void* RunTimeLibrary::Symbol(const char* name) {
  if (!usable_) return nullptr;
  void* symbol = dlsym(handle_, name);
  if (symbol == nullptr) {
    usable_ = false;
    Refuse();
  }
  return symbol;
}

bool RunTimeLibrary::Keep() {
  kept_ = usable_;
  return kept_;
}

// To be called right after the loader's call that failed, before anything
// else asks the loader.
void RunTimeLibrary::Refuse() {
  const char* error = dlerror();
  NKDbgPrintfW(u"%s: cannot load %hs: %hs\n", who_, library_.c_str(), error ? error : "no reason given");
}

}  // namespace ce
