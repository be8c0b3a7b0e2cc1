/*
 * Serves only the region-identifier control, by appending its input bytes in hex as one line of
 * the launch journal; every other code is refused.
 */
#include "platform/ce/kernel/kernel_io.h"

#include <cstdio>
#include <string>

#include "platform/ce/errors.h"
#include "platform/ce/files/journal.h"
#include "platform/ce/last_error.h"

BOOL KernelIoControl(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize,
                     DWORD* bytesReturned) {
  if (code != IOCTL_OEM_REGION_ID) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (input == nullptr || inputSize != sizeof(DWORD) || output != nullptr || outputSize != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only IOCTL_OEM_REGION_ID reaches here. Each input byte becomes two lowercase hex digits in
  // order.
  std::string line = "kernel-ioctl 0x01013D30 ";
  const auto* bytes = static_cast<const BYTE*>(input);
  for (DWORD at = 0; at < inputSize; ++at) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", bytes[at]);
    line += hex;
  }
  if (bytesReturned != nullptr) *bytesReturned = 0;
  // Nothing is written back; success means only that the line was appended.
  return ce::AppendJournalLine(std::u16string(line.begin(), line.end())) ? TRUE : FALSE;
}
