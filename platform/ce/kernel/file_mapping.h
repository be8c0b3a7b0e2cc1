// Named shared memory of the device root: a region made by one process and
// opened by name from every other process of the same root. Each region is a
// file run/mappings/<name>, mode 0600, that only the device's user may open;
// a view covers exactly the size asked at creation, so a region another
// program enlarged is never read past what this one asked for.
#pragma once

#include "platform/ce/errors.h"
#include "platform/ce/kernel/handles.h"
#include "platform/ce/types.h"

inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});

constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD SEC_COMMIT = 0x08000000;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001F;

// Only page-file backed, named regions (file INVALID_HANDLE_VALUE): null
// with ERROR_INVALID_PARAMETER otherwise. A new region reads as zeros (last
// error 0); an existing one answers ERROR_ALREADY_EXISTS and is grown when
// it is smaller. Null when the file cannot be made or is not the user's own.
HANDLE CreateFileMappingW(HANDLE file, void* security, DWORD protect, DWORD sizeHigh, DWORD sizeLow, LPCWSTR name);

// The whole region (offset 0 and bytes 0 or the region's size only); null
// for a handle that is no mapping.
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t bytes);
// FALSE for a pointer MapViewOfFile did not answer.
BOOL UnmapViewOfFile(const void* view);
