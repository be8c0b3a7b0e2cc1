// What the phone's file system says of a path: whether something is there,
// and whether it is a folder.
#pragma once

#include "platform/ce/types.h"

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_NORMAL for a file;
// INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND when nothing is there,
// or ERROR_PATH_NOT_FOUND when the path is missing or leaves the device's
// file system.
DWORD GetFileAttributesW(LPCWSTR path);
