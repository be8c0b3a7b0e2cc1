#include "tools/velora-device/command_errors.h"

#include <sys/statvfs.h>

#include <cstdio>

#include "platform/ce/files/device_root.h"

namespace velora::device {
namespace {

// A code that names no cause: the store failed without saying why.
bool SaysNoCause(DWORD error) {
  return error == ERROR_SUCCESS || error == static_cast<DWORD>(ERROR_GEN_FAILURE) ||
         error == static_cast<DWORD>(ERROR_CANTWRITE);
}

}  // namespace

std::string StoreErrorReason(DWORD error) {
  struct statvfs room {};
  if (statvfs(ce::DeviceRoot().c_str(), &room) != 0) return ErrorReason(error);
  const bool refused = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
  if ((room.f_flag & ST_RDONLY) != 0 && (refused || SaysNoCause(error))) return ErrorReason(ERROR_WRITE_PROTECT);
  if (SaysNoCause(error) && (room.f_bavail == 0 || room.f_favail == 0)) return ErrorReason(ERROR_DISK_FULL);
  return ErrorReason(error);
}

std::string StoreResultReason(HRESULT result) {
  if (const DWORD error = ce::Win32ErrorOf(result); error != ERROR_SUCCESS) return StoreErrorReason(error);
  if (result == E_FAIL) return StoreErrorReason(ERROR_GEN_FAILURE);
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<uint32_t>(result));
  const char16_t* words = ce::ResultWords(result);
  return (words != nullptr ? ": " + ce::Utf16ToUtf8(words) : std::string()) + " (" + code + ")";
}

}  // namespace velora::device
