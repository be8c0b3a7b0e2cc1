#include "platform/ce/kernel/companion_library.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/ce/files/paths.h"

namespace ce {

CompanionLibrary::CompanionLibrary(std::u16string_view fileName) : fileName_(fileName) {}

namespace {

// A name of a file of the folder itself, not a way out of it.
bool PlainFileName(std::u16string_view name) {
  // Rejects the empty name, the dot names and any name with either slash.
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/") == std::u16string_view::npos;
}

// The library's handle from dlopen, or null.
void* OpenOnDevice(std::u16string_view fileName) {
  if (!PlainFileName(fileName)) return nullptr;
  const auto path = MapPath(u"\\Windows\\" + std::u16string(fileName));
  std::error_code error;
  if (!path || !path->is_absolute() || !std::filesystem::is_regular_file(*path, error)) return nullptr;
  return dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

void* CompanionLibrary::Handle() {
  MutexLock lock(mutex_);
  // A null handle is retried on every call. The lock keeps two threads from both storing a handle.
  if (handle_ == nullptr) handle_ = OpenOnDevice(fileName_);
  return handle_;
}

void* CompanionLibrary::Find(const char* exportName) {
  void* handle = Handle();
  return handle != nullptr ? dlsym(handle, exportName) : nullptr;
}

// Loaded once here; Find never retries, so a failed load stays failed for this object's life.
CompanionLibraryUse::CompanionLibraryUse(std::u16string_view fileName) : handle_(OpenOnDevice(fileName)) {}

CompanionLibraryUse::~CompanionLibraryUse() {
  if (handle_ != nullptr) dlclose(handle_);
}

void* CompanionLibraryUse::Find(const char* exportName) const {
  return handle_ != nullptr ? dlsym(handle_, exportName) : nullptr;
}

}  // namespace ce
