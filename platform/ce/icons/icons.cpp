#include "platform/ce/icons/icons.h"

#include <cstdint>

#include "platform/ce/files/name_numbers.h"
#include "platform/ce/last_error.h"

namespace ce {
namespace {

// handle = kFirstIcon + 4 × the picture's number.
constexpr uintptr_t kFirstIcon = 0x20000;
constexpr uint64_t kIcons = (UINT32_MAX - kFirstIcon) / 4;

// Pictures numbered once for the device root in run/icon-pictures, so that
// a program stopped while it numbers one makes no other wait.
NameNumbers g_pictures("icon-pictures", kIcons);

}  // namespace

HICON IconForPicture(std::u16string_view cePath) {
  DWORD error = 0;
  const auto number = g_pictures.NumberOf(cePath, &error);
  if (!number) SetLastError(error);
  return number ? reinterpret_cast<HICON>(kFirstIcon + 4 * *number) : nullptr;
}

std::optional<std::u16string> IconPicture(HICON icon) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(icon);
  if (value < kFirstIcon || (value - kFirstIcon) % 4 != 0) return std::nullopt;
  return g_pictures.NameOf((value - kFirstIcon) / 4);
}

}  // namespace ce
