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

// An existing region only: null with ERROR_FILE_NOT_FOUND when none has
// that name, ERROR_ACCESS_DENIED when it is not the user's own or empty. The
// handle covers the region as large as it is now, so a view of it never
// reaches past what its maker gave it.
HANDLE OpenFileMappingW(DWORD access, BOOL inherit, LPCWSTR name);

namespace ce {
// The bytes a view of the mapping covers; 0 for a handle that is no mapping.
size_t MappingSize(HANDLE mapping);
// The name goes as it does on the phone when its maker's last handle closes:
// later opens fail, views and handles still open keep their bytes.
void RemoveFileMapping(LPCWSTR name);
}  // namespace ce

// The whole region (offset 0 and bytes 0 or the region's size only); null
// for a handle that is no mapping.
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, size_t bytes);
// FALSE for a pointer MapViewOfFile did not answer.
BOOL UnmapViewOfFile(const void* view);
