// Listing a folder of the phone's file system. Entries come in one fixed
// order, by name without regard to ASCII case (ties by UTF-16 units), so
// that every walk of a folder sees the same sequence whatever order the host
// keeps.
#pragma once

#include <string>

#include "platform/ce/files/file_attributes.h"
#include "platform/ce/kernel/file_mapping.h"
#include "platform/ce/types.h"

constexpr LONG ERROR_NO_MORE_FILES = 18;

struct WIN32_FIND_DATA {
  DWORD dwFileAttributes = 0;
  std::u16string cFileName;
};

// `pattern` is a folder followed by "\*" (every entry) or by one name
// (that entry, found without regard to case). INVALID_HANDLE_VALUE with
// ERROR_PATH_NOT_FOUND when the folder is missing or leaves the device's
// file system, ERROR_FILE_NOT_FOUND when nothing matches.
HANDLE FindFirstFile(LPCWSTR pattern, WIN32_FIND_DATA* found);
// FALSE with ERROR_NO_MORE_FILES after the last entry, ERROR_INVALID_HANDLE
// for a handle that is not an open search.
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* found);
BOOL FindClose(HANDLE search);
