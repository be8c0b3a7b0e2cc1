#include "platform/ce/kernel/companion_library.h"

#include <dlfcn.h>

#include <system_error>

#include "platform/ce/files/paths.h"

namespace ce {

CompanionLibrary::CompanionLibrary(std::u16string_view fileName) : fileName_(fileName) {}

namespace {

// A name of a file of the folder itself, not a way out of it.
bool PlainFileName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." && name.find_first_of(u"\\/") == std::u16string_view::npos;
}

}  // namespace

void* CompanionLibrary::Handle() {
  MutexLock lock(mutex_);
  if (handle_ != nullptr) return handle_;
  if (!PlainFileName(fileName_)) return nullptr;
  const auto path = MapPath(u"\\Windows\\" + fileName_);
  std::error_code error;
  if (!path || !path->is_absolute() || !std::filesystem::is_regular_file(*path, error)) return nullptr;
  handle_ = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_;
}

void* CompanionLibrary::Find(const char* exportName) {
  void* handle = Handle();
  return handle != nullptr ? dlsym(handle, exportName) : nullptr;
}

}  // namespace ce
