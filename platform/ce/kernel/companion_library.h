// Libraries of the phone's operators and outside programs, loaded at run
// time: a library is opened only under its own file name in the device's
// "\Windows\" folder, by its absolute host path (never through a search path,
// so no other file of that name can stand in for it). Its exports are looked
// up by name. A CompanionLibrary, once loaded, stays loaded until the process
// ends; a load or a look-up that fails is tried again at the next call, so a
// library put on the device later is found then. A CompanionLibraryUse loads
// the library for the length of one use.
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

// A library of the device loaded for one use, found as CompanionLibrary
// finds it, and unloaded again when the object ends: each use sees the
// library the device holds at that moment, one taken away meanwhile too.
class CompanionLibraryUse {
 public:
  explicit CompanionLibraryUse(std::u16string_view fileName);
  ~CompanionLibraryUse();
  CompanionLibraryUse(const CompanionLibraryUse&) = delete;
  CompanionLibraryUse& operator=(const CompanionLibraryUse&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  // The export's address, valid while the object lives; null while the
  // library or the export is missing.
  void* Find(const char* exportName) const;

 private:
  void* const handle_;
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
