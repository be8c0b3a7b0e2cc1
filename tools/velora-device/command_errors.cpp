#include "tools/velora-device/command_errors.h"

#include <cstdio>

#include "platform/ce/files/device_root.h"
#include "platform/ce/files/read_only_media.h"

namespace velora::device {
namespace {

// A code that names no cause: the store failed without saying why.
bool SaysNoCause(DWORD error) {
  return error == ERROR_SUCCESS || error == static_cast<DWORD>(ERROR_GEN_FAILURE) ||
         error == static_cast<DWORD>(ERROR_CANTWRITE);
}

}  // namespace

std::string StoreErrorReason(DWORD error) {
  if (SaysNoCause(error)) return {};
  // A write refused on a root mounted read-only is refused by the mount,
  // whatever the store called it.
  const bool refused = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
  if (refused && ce::OnReadOnlyMedia(ce::DeviceRoot() / "fs")) return ErrorReason(ERROR_WRITE_PROTECT);
  return ErrorReason(error);
}

std::string StoreResultReason(HRESULT result) {
  if (const DWORD error = ce::Win32ErrorOf(result); error != ERROR_SUCCESS) return StoreErrorReason(error);
  if (result == E_FAIL) return {};
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<uint32_t>(result));
  const char16_t* words = ce::ResultWords(result);
  return (words != nullptr ? ": " + ce::Utf16ToUtf8(words) : std::string()) + " (" + code + ")";
}

}  // namespace velora::device
