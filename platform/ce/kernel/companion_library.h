// Libraries of the phone's operators, loaded at run time: a library is
// opened only under its own file name in the device's "\Windows\" folder, by
// its absolute host path (never through a search path, so no other file of
// that name can stand in for it). Its exports are looked up by name. Once
// loaded, a library stays loaded until the process ends; a load or a look-up
// that fails is tried again at the next call, so a library put on the device
// later is found then.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "platform/ce/annotated_mutex.h"

namespace ce {

class CompanionLibrary {
 public:
  // `fileName` is the library's name within "\Windows\" ("Library.DLL"); a
  // name with a separator is never opened.
  explicit CompanionLibrary(std::u16string_view fileName);
  CompanionLibrary(const CompanionLibrary&) = delete;
  CompanionLibrary& operator=(const CompanionLibrary&) = delete;

  // The export's address; null while the library or the export is missing.
  void* Find(const char* exportName);

 private:
  // Any thread.
  void* Handle();

  const std::u16string fileName_;
  Mutex mutex_;                                // guards handle_
  void* handle_ GUARDED_BY(mutex_) = nullptr;  // set once loaded, never closed
};

// One export of a library with its address cached once found.
template <class Function>
class CompanionExport {
 public:
  CompanionExport(CompanionLibrary& library, const char* name) : library_(library), name_(name) {}

  // Null while the library or the export is missing.
  Function Get() {
    Function found = address_.load(std::memory_order_acquire);
    if (found == nullptr) {
      found = reinterpret_cast<Function>(library_.Find(name_));
      if (found != nullptr) address_.store(found, std::memory_order_release);
    }
    return found;
  }

 private:
  CompanionLibrary& library_;
  const char* const name_;
  std::atomic<Function> address_{nullptr};
};

}  // namespace ce
