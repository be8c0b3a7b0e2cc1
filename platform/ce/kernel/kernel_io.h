// The kernel's OEM I/O controls, as far as this system calls them: the
// maker's region-identifier control, which the phone's kernel hands to the
// board support. Here the call is an event outside the program: it is written
// to the launch journal as "kernel-ioctl 0x<code> <input bytes in hex>".
#pragma once

#include "platform/ce/types.h"

inline constexpr DWORD IOCTL_OEM_REGION_ID = 0x01013D30;
// The 4-byte tag the region-identifier control takes as its input.
inline constexpr DWORD kRegionIdTag = 0x52474E31;  // "RGN1"

// FALSE with ERROR_NOT_SUPPORTED for any other code, ERROR_INVALID_PARAMETER
// for the region control with an input that is not 4 bytes or with an output.
BOOL KernelIoControl(DWORD code, const void* input, DWORD inputSize, void* output, DWORD outputSize,
                     DWORD* bytesReturned);
