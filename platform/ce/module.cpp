/*
 * Keeps the program's CE-style file name in a function-local static, which SetModuleFileName
 * replaces, and copies it out through GetModuleFileNameW.
 */
#include "platform/ce/module.h"

#include <algorithm>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/last_error.h"

namespace ce {

namespace {

// Set before the program's threads start, read afterwards.
std::u16string& Name() {
  static std::u16string name = u"\\Program Files\\Velora\\velora.exe";
  return name;
}

}  // namespace

std::u16string_view ModuleFileName() { return Name(); }

void SetModuleFileName(std::u16string_view name) { Name() = name; }

}  // namespace ce

DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD size) {
  if (module != nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const std::u16string_view name = ce::ModuleFileName();
  // It fits only with room for its terminator: a 40-unit name needs a size of at least 41; with
  // size 10, nine units are copied and 10 is answered.
  const bool fits = name.size() < size;
  const size_t copied = fits ? name.size() : size - 1;
  std::copy_n(name.begin(), copied, buffer);
  buffer[copied] = u'\0';
  if (fits) return static_cast<DWORD>(copied);
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}
